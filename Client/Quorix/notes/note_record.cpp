#include "Client/Quorix/notes/note_record.h"

#include <climits>
#include <cmath>
#include <ctime>

#include "Client/Quorix/settings/client_settings.h"
#include "Common/byte_codec.h"
#include "Platform/time/clock.h"

namespace quorix::client {
namespace {

// note id, rectangle, three colours, display state, reserved and priority
// bytes, stay-on-top and show-date bytes, format word, flags, creation time.
constexpr std::size_t kFixedHeaderBytes = 2 + 16 + 12 + 2 + 1 + 1 + 1 + 1 + 2 + 4 + 4;

std::size_t counted(const std::string& text) { return 2 + text.size(); }

std::uint32_t currentTime() { return static_cast<std::uint32_t>(platform::systemClock().now()); }

std::uint32_t settingColour(const char* name) {
  return static_cast<std::uint32_t>(readSettingInt(kSectionDefault, name));
}

// Reads the fields of a header one after another and remembers whether any
// of them ran past the end; after the first failure every read fails, so a
// run of reads can be checked once.
class HeaderFields {
 public:
  explicit HeaderFields(ByteReader& reader) : reader_(reader) {}

  bool ok() const { return ok_; }

  void u16(std::uint16_t& out) {
    if (ok_) ok_ = reader_.readU16(out) == DecodeError::None;
  }
  void u32(std::uint32_t& out) {
    if (ok_) ok_ = reader_.readU32(out) == DecodeError::None;
  }
  void i32(std::int32_t& out) {
    std::uint32_t raw = 0;
    u32(raw);
    if (ok_) out = static_cast<std::int32_t>(raw);
  }
  // One stored byte, widened.
  void byte(std::uint32_t& out) {
    std::uint8_t raw = 0;
    if (ok_) ok_ = reader_.readU8(raw) == DecodeError::None;
    if (ok_) out = raw;
  }
  // The text ends at its first NUL byte, as a C string would; the count
  // still covers every byte.
  void text(std::string& out) {
    if (!ok_) return;
    ok_ = reader_.readString16(out) == DecodeError::None;
    if (!ok_) return;
    const std::size_t nul = out.find('\0');
    if (nul != std::string::npos) out.resize(nul);
  }

 private:
  ByteReader& reader_;
  bool ok_ = true;
};

}  // namespace

CaptionFont DefaultCaptionFont(int logPixelsY) {
  CaptionFont font;
  // 10 points in pixels, rounded half away from zero; negative: the height
  // of the characters, not of the cell.
  font.height = -static_cast<std::int32_t>(std::lround(10.0 * logPixelsY / 72.0));
  return font;
}

NoteRecord::NoteRecord()
    : bodyColour(settingColour("ClientColor")),
      frameColour(settingColour("FrameColor")),
      titleTextColour(settingColour("TitleTextColor")),
      captionFont(DefaultCaptionFont()),
      created(currentTime()) {}

std::size_t NoteHeaderSize(const NoteRecord& r) {
  return kFixedHeaderBytes + counted(r.sender) + counted(r.subject) + counted(r.to) + counted(r.cc) +
         counted(r.thirdList) + counted(r.sentTo) + counted(r.sentCc) + counted(r.sentThirdList) +
         counted(r.failedTo) + counted(r.failedCc) + counted(r.failedThirdList);
}

int PackNoteHeader(const NoteRecord& r, std::vector<std::uint8_t>& out) {
  out.clear();
  const std::size_t size = NoteHeaderSize(r);
  if (size > kMaxNoteHeaderBytes) return 0;
  ByteWriter w;
  w.writeU16(r.noteId);
  bool ok = w.writeString16(r.sender);
  w.writeU32(static_cast<std::uint32_t>(r.left));
  w.writeU32(static_cast<std::uint32_t>(r.top));
  w.writeU32(static_cast<std::uint32_t>(r.right));
  w.writeU32(static_cast<std::uint32_t>(r.bottom));
  w.writeU32(r.bodyColour);
  w.writeU32(r.frameColour);
  w.writeU32(r.titleTextColour);
  w.writeU16(r.displayState);
  w.writeU8(static_cast<std::uint8_t>(r.reserved & 0xFF));
  w.writeU8(static_cast<std::uint8_t>(r.priority & 0xFF));
  ok = ok && w.writeString16(r.subject);
  w.writeU8(r.stayOnTop != 0 ? 1 : 0);
  w.writeU8(r.showDate != 0 ? 1 : 0);
  w.writeU16(r.formatWord);
  ok = ok && w.writeString16(r.to) && w.writeString16(r.cc) && w.writeString16(r.thirdList);
  w.writeU32(r.flags);
  ok = ok && w.writeString16(r.sentTo) && w.writeString16(r.sentCc) && w.writeString16(r.sentThirdList) &&
       w.writeString16(r.failedTo) && w.writeString16(r.failedCc) && w.writeString16(r.failedThirdList);
  w.writeU32(r.created);
  if (!ok || w.size() != size) return 0;
  out = w.take();
  return 1;
}

const char* describe(NoteHeaderResult result) {
  switch (result) {
    case NoteHeaderResult::Ok: return "header read";
    case NoteHeaderResult::NullArgument: return "no data, record or position";
    case NoteHeaderResult::BadPosition: return "read position outside the data";
    case NoteHeaderResult::Truncated: return "header cut short";
  }
  return "unknown result";
}

NoteHeaderResult ReadNoteHeader(const std::uint8_t* data, NoteRecord* out, std::size_t length, int* position,
                                std::uint32_t now) {
  if (data == nullptr || out == nullptr || position == nullptr) return NoteHeaderResult::NullArgument;
  if (*position < 0 || static_cast<std::size_t>(*position) > length) return NoteHeaderResult::BadPosition;
  const auto start = static_cast<std::size_t>(*position);
  ByteReader reader(data + start, length - start);
  HeaderFields f(reader);

  // Decoded into a copy, so a refused header leaves the caller's record as
  // it was; the copy keeps the folder and the caption font.
  NoteRecord r = *out;
  f.u16(r.noteId);
  f.text(r.sender);
  f.i32(r.left);
  f.i32(r.top);
  f.i32(r.right);
  f.i32(r.bottom);
  f.u32(r.bodyColour);
  f.u32(r.frameColour);
  f.u32(r.titleTextColour);
  f.u16(r.displayState);
  f.byte(r.reserved);
  f.byte(r.priority);
  f.text(r.subject);
  f.byte(r.stayOnTop);
  f.byte(r.showDate);
  if (!f.ok()) return NoteHeaderResult::Truncated;

  if (reader.remaining() < 2) {
    // The oldest form: nothing after show-date.
    r.formatWord = kNoteFormatWord;
    for (std::string* list : {&r.to, &r.cc, &r.thirdList, &r.sentTo, &r.sentCc, &r.sentThirdList, &r.failedTo,
                              &r.failedCc, &r.failedThirdList}) {
      list->clear();
    }
    r.flags = 0;
  } else {
    f.u16(r.formatWord);
    f.text(r.to);
    f.text(r.cc);
    f.text(r.thirdList);
    f.u32(r.flags);
    f.text(r.sentTo);
    f.text(r.sentCc);
    f.text(r.sentThirdList);
    f.text(r.failedTo);
    f.text(r.failedCc);
    f.text(r.failedThirdList);
    if (!f.ok()) return NoteHeaderResult::Truncated;
  }

  if (reader.remaining() >= 4) {
    f.u32(r.created);
  } else {
    r.created = now;
  }
  const std::size_t end = start + reader.position();
  if (end > static_cast<std::size_t>(INT_MAX)) return NoteHeaderResult::BadPosition;
  *out = std::move(r);
  *position = static_cast<int>(end);
  return NoteHeaderResult::Ok;
}

NoteHeaderResult ReadNoteHeader(const std::uint8_t* data, NoteRecord* out, std::size_t length, int* position) {
  return ReadNoteHeader(data, out, length, position, currentTime());
}

}  // namespace quorix::client

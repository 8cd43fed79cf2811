#include "Client/Quorix/shell/note_record.h"

#include "Client/Quorix/shell/client_codec.h"

namespace quorix::client {
namespace {

// note id, rectangle, three colours, display state, reserved and priority
// bytes, stay-on-top and show-date bytes, format word, flags, creation time.
constexpr std::size_t kFixedHeaderBytes = 2 + 16 + 12 + 2 + 1 + 1 + 1 + 1 + 2 + 4 + 4;
constexpr std::size_t kMaxHeaderBytes = 0xFFFF;

std::size_t counted(const std::string& text) { return 2 + text.size(); }

}  // namespace

std::size_t NoteHeaderSize(const NoteRecord& r) {
  return kFixedHeaderBytes + counted(r.sender) + counted(r.subject) + counted(r.to) + counted(r.cc) +
         counted(r.thirdList) + counted(r.sentTo) + counted(r.sentCc) + counted(r.sentThirdList) +
         counted(r.failedTo) + counted(r.failedCc) + counted(r.failedThirdList);
}

int PackNoteHeader(const NoteRecord& r, std::vector<std::uint8_t>& out) {
  out.clear();
  const std::size_t size = NoteHeaderSize(r);
  if (size > kMaxHeaderBytes) return 0;
  out.assign(size, 0);
  std::uint8_t* b = out.data();
  const auto capacity = static_cast<std::uint16_t>(size);
  int at = 0;
  auto putByte = [&](std::uint32_t value) { b[at++] = static_cast<std::uint8_t>(value & 0xFF); };
  auto putInt = [&](std::int32_t value) { return PutUInt32(b, static_cast<std::uint32_t>(value), capacity, &at); };
  bool ok = PutUInt16(b, r.noteId, capacity, &at) && PutCString(b, r.sender, capacity, &at) && putInt(r.left) &&
            putInt(r.top) && putInt(r.right) && putInt(r.bottom) && PutUInt32(b, r.bodyColour, capacity, &at) &&
            PutUInt32(b, r.frameColour, capacity, &at) && PutUInt32(b, r.titleTextColour, capacity, &at) &&
            PutUInt16(b, r.displayState, capacity, &at);
  if (ok) {
    putByte(r.reserved);
    putByte(r.priority);
    ok = PutCString(b, r.subject, capacity, &at);
  }
  if (ok) {
    putByte(r.stayOnTop != 0 ? 1 : 0);
    putByte(r.showDate != 0 ? 1 : 0);
    ok = PutUInt16(b, r.formatWord, capacity, &at) && PutCString(b, r.to, capacity, &at) &&
         PutCString(b, r.cc, capacity, &at) && PutCString(b, r.thirdList, capacity, &at) &&
         PutUInt32(b, r.flags, capacity, &at) && PutCString(b, r.sentTo, capacity, &at) &&
         PutCString(b, r.sentCc, capacity, &at) && PutCString(b, r.sentThirdList, capacity, &at) &&
         PutCString(b, r.failedTo, capacity, &at) && PutCString(b, r.failedCc, capacity, &at) &&
         PutCString(b, r.failedThirdList, capacity, &at) && PutUInt32(b, r.created, capacity, &at);
  }
  if (!ok || static_cast<std::size_t>(at) != size) {
    out.clear();
    return 0;
  }
  return 1;
}

}  // namespace quorix::client

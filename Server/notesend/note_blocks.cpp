#include "Server/notesend/note_blocks.h"

#include <algorithm>
#include <cctype>

#include "Common/byte_codec.h"
#include "Common/note_frame.h"
#include "Common/rich_text_escape.h"
#include "Platform/network/host_names.h"

namespace wisplet {
namespace {

constexpr std::string_view kTemplateHead =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil\\fprq12\\fcharset0 Times New Roman;}}\n"
    "{\\colortbl ;\\red0\\green0\\blue0;}\n"
    "\\viewkind4\\uc1\\pard\\cf1\\f0\\fs20 ";
constexpr std::string_view kTemplateTail = "\\par\n}";

constexpr std::uint16_t kHeaderFormatWord = 0x0300;

std::string_view orEmpty(const char* text) { return text ? std::string_view(text) : std::string_view(); }

}  // namespace

std::string BuildPlainTextBody(std::string_view text) {
  // Each line escaped, so no text becomes rich-text syntax; each line feed
  // ends a paragraph.
  std::string body(kTemplateHead);
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n', start)) {
    body += quorix::escapeRichText(text.substr(start, end - start)) + "\\par\n";
    start = end + 1;
  }
  body += quorix::escapeRichText(text.substr(start));
  body += kTemplateTail;
  return body;
}

std::optional<std::vector<std::uint8_t>> BuildNoteHeaderBlock(const NoteInfo& info) {
  quorix::ByteWriter w;
  w.writeU16(0);  // note id
  bool ok = w.writeString16("");  // sender
  for (std::uint32_t edge : {0u, 0u, 200u, 200u}) w.writeU32(edge);
  w.writeU32(info.clientColour);
  w.writeU32(info.frameColour);
  w.writeU32(info.titleTextColour);
  w.writeU16(1);  // display state
  w.writeU8(0);   // the byte before the priority
  w.writeU8(static_cast<std::uint8_t>(info.priority & 0xFF));
  ok = ok && w.writeString16(orEmpty(info.subject));
  w.writeU8(info.stayOnTop ? 1 : 0);
  w.writeU8(info.showDate ? 1 : 0);
  w.writeU16(kHeaderFormatWord);
  for (int i = 0; i < 3; ++i) ok = ok && w.writeString16("");  // To, Cc, third
  w.writeU32(0);                                               // flags
  ok = ok && w.writeString16(orEmpty(info.to)) && w.writeString16(orEmpty(info.cc)) &&
       w.writeString16(orEmpty(info.third));
  for (int i = 0; i < 3; ++i) ok = ok && w.writeString16("");  // failed lists
  if (!ok) return std::nullopt;
  return w.take();
}

std::optional<std::vector<std::uint8_t>> BuildNoteEnvelope(std::string_view computerName, const NoteInfo& info) {
  quorix::NoteEnvelope envelope;
  envelope.version = quorix::kLibraryNoteVersion;
  envelope.sender = std::string(computerName);
  envelope.to = std::string(orEmpty(info.to));
  envelope.cc = std::string(orEmpty(info.cc));
  envelope.third = std::string(orEmpty(info.third));
  quorix::ByteWriter w;
  if (!quorix::encodeNoteEnvelope(envelope, quorix::EnvelopeByteOrder::SenderForm, w)) return std::nullopt;
  return w.take();
}

std::string LocalComputerName() {
  std::string lower;
  if (!quorix::platform::localComputerName(lower).ok()) return {};
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

}  // namespace wisplet

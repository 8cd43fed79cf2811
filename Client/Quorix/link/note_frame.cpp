#include "Client/Quorix/link/note_frame.h"

#include <utility>

#include "Common/note_frame.h"
#include "Platform/network/tcp_stream.h"

namespace quorix::client {

NoteFrameResult receiveNoteFrame(const platform::Socket& socket, std::chrono::milliseconds timeout,
                                 ReceivedNoteFrame& out) {
  std::uint8_t head[kNoteFramePrefixSize];
  if (!platform::receiveExact(socket, head, sizeof head, timeout).ok()) return NoteFrameResult::ReceiveFailed;
  // Only the caps are checked here: the envelope is not decoded yet.
  NoteFramePrefix prefix;
  NoteBlock refused = NoteBlock::None;
  if (decodeNoteFrameLengths(head, prefix, refused) != DecodeError::None) return NoteFrameResult::OverCap;
  out.noteId = prefix.noteId;
  // Each block grows only as its bytes arrive: a sender that announces a
  // large note and sends nothing costs next to nothing.
  const std::pair<std::vector<std::uint8_t>*, std::uint32_t> blocks[] = {
      {&out.envelope, prefix.envelopeLength}, {&out.header, prefix.headerLength}, {&out.body, prefix.bodyLength}};
  for (const auto& [block, length] : blocks) {
    block->clear();
    if (length != 0 && !platform::receiveAppending(socket, length, timeout, *block).ok()) {
      return NoteFrameResult::ReceiveFailed;
    }
  }
  return NoteFrameResult::Ok;
}

}  // namespace quorix::client

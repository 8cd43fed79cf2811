#include "Client/Quorix/link/note_frame.h"

#include "Common/note_frame.h"
#include "Platform/tcp_stream.h"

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
  out.envelope.assign(prefix.envelopeLength, 0);
  out.header.assign(prefix.headerLength, 0);
  out.body.assign(prefix.bodyLength, 0);
  for (auto* block : {&out.envelope, &out.header, &out.body}) {
    if (!block->empty() && !platform::receiveExact(socket, block->data(), block->size(), timeout).ok()) {
      return NoteFrameResult::ReceiveFailed;
    }
  }
  return NoteFrameResult::Ok;
}

}  // namespace quorix::client

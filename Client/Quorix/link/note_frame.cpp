#include "Client/Quorix/link/note_frame.h"

#include <cerrno>

#include "Client/Quorix/settings/client_log.h"
#include "Common/byte_codec.h"
#include "Platform/tcp_stream.h"

namespace quorix::client {

NoteFrameResult receiveNoteFrame(const platform::Socket& socket, std::chrono::milliseconds timeout, NoteFrame& out) {
  std::uint8_t head[16];
  if (!platform::receiveExact(socket, head, sizeof head, timeout).ok()) return NoteFrameResult::ReceiveFailed;
  const std::uint32_t envelope = loadU32(head + 4), header = loadU32(head + 8), body = loadU32(head + 12);
  if (envelope > kMaxEnvelope || header > kMaxHeader || body > kMaxBody) return NoteFrameResult::OverCap;
  out.noteId = loadU32(head);
  out.envelope.assign(envelope, 0);
  out.header.assign(header, 0);
  out.body.assign(body, 0);
  for (auto* block : {&out.envelope, &out.header, &out.body}) {
    if (!block->empty() && !platform::receiveExact(socket, block->data(), block->size(), timeout).ok()) {
      return NoteFrameResult::ReceiveFailed;
    }
  }
  return NoteFrameResult::Ok;
}

bool DroppingNoteReceiver::ReceiveNote(const platform::Socket& socket, std::chrono::milliseconds timeout) {
  NoteFrame frame;
  switch (receiveNoteFrame(socket, timeout, frame)) {
    case NoteFrameResult::Ok:
      ++dropped_;
      LogError("Note received; no post office to file it, dropped!", static_cast<int>(frame.noteId));
      return true;
    case NoteFrameResult::OverCap: LogError("Socket Error! Note too large, Message Socket!", EMSGSIZE); break;
    case NoteFrameResult::ReceiveFailed: LogError("Socket Error! Unable to Receive Note, Message Socket!", EIO); break;
  }
  return false;
}

}  // namespace quorix::client

// Reading a note frame from the message socket: the note id, the lengths of
// the envelope, header and body, then the three blocks. The prefix is
// decoded by Common/note_frame.h, which checks each length against its cap
// before anything is allocated; the blocks then take memory only as their
// bytes arrive. Every read has a deadline.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "Client/Quorix/link/message_socket.h"

namespace quorix::client {

// A frame as received, its blocks not yet decoded.
struct ReceivedNoteFrame {
  std::uint32_t noteId = 0;
  std::vector<std::uint8_t> envelope;
  std::vector<std::uint8_t> header;
  std::vector<std::uint8_t> body;
};

enum class NoteFrameResult { Ok, ReceiveFailed, OverCap };

NoteFrameResult receiveNoteFrame(const platform::Socket& socket, std::chrono::milliseconds timeout,
                                 ReceivedNoteFrame& out);

}  // namespace quorix::client

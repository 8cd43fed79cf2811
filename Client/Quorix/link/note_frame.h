// Reading a note frame from the message socket: the note id, the lengths of
// the envelope, header and body, then the three blocks. The prefix is
// decoded by Common/note_frame.h, which checks each length against its cap
// before anything is allocated; every read has a deadline.
#pragma once

#include <atomic>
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

// The client's note receiver: there is no post office to file a note, so a
// received note is read whole, logged and dropped.
class DroppingNoteReceiver : public NoteReceiver {
 public:
  bool ReceiveNote(const platform::Socket& socket, std::chrono::milliseconds timeout) override;
  std::uint64_t notesDropped() const { return dropped_.load(); }

 private:
  std::atomic<std::uint64_t> dropped_{0};
};

}  // namespace quorix::client

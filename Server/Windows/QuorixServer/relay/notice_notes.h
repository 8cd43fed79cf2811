// Notices: when the server cannot keep a note for recipients it has not
// reached (the store of undelivered notes is at a bound, the server's disk
// is full, the store cannot be written), or refuses a note whole (before
// reading it: no room in the store nor beside it, or the notes on their way
// from its PC hold their share; or when its disk cannot take the body), the
// note's sender is told by a short rich-text note, posted
// as receipts are (through the context's note poster to the server's own
// request port). Its delivery report alone cannot say it: it names the PCs
// not reached, whether they wait in the store or not.
//
// Notices go only to a PC the server knows, and at most a few a minute to
// one PC, so that notes sent under another PC's name cannot flood it.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "Server/Windows/QuorixServer/relay/posted_note.h"
#include "Server/Windows/QuorixServer/relay/unsent_index.h"

namespace quorix::server {

struct ServerContext;

// Whether the note was refused before anyone got it, or was delivered to
// some and could not be kept for the others.
enum class NoticeKind { Refused, NotKept };

struct NoticeFacts {
  NoticeKind kind = NoticeKind::NotKept;
  std::string sender;       // the note's sender, as the envelope named it
  std::string recipients;   // the PCs it does not reach, as a list
  std::uint32_t noteTime = 0;
  RoomRefusal reason = RoomRefusal::None;  // None: the store could not be written
  bool diskError = false;  // with reason None: the server's disk failed while the note was written
};

// The notice's rich text, and the whole note.
std::string noticeText(const NoticeFacts& facts);
PostedNote buildNoticeNote(const NoticeFacts& facts);

// At most this many notices to one PC in a minute.
inline constexpr int kNoticesPerMinute = 5;

class NoticeLimiter {
 public:
  // True when a notice to the PC may go at now (seconds); it then counts.
  bool allow(const std::string& pcName, std::int64_t now);

 private:
  struct Window {
    std::int64_t start = 0;
    int sent = 0;
  };
  std::mutex mutex_;
  std::map<std::string, Window> windows_;
};

// Posts the notice to the note's sender. 0 posted; 0xFFFE not (the sender
// is no PC the server knows, it had its notices for the minute, or the
// post failed; logged in msg.log or error.log).
std::uint32_t SendNoticeToSender(ServerContext& context, const NoticeFacts& facts);

}  // namespace quorix::server

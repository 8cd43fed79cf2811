#include "Server/Windows/QuorixServer/relay/notice_notes.h"

#include <ctime>

#include "Common/rich_text_escape.h"
#include "Platform/time/local_calendar.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/machines/host_lookup.h"
#include "Server/Windows/QuorixServer/machines/system_list.h"
#include "Server/Windows/QuorixServer/relay/receipt_notes.h"

namespace quorix::server {

namespace {

const char* reasonText(const NoticeFacts& facts) {
  switch (facts.reason) {
    case RoomRefusal::Notes: return "the store of undelivered notes holds as many notes as it may";
    case RoomRefusal::Size: return "the store of undelivered notes is full";
    case RoomRefusal::Share: return "the notes from your PC fill their share of the store of undelivered notes";
    case RoomRefusal::Disk: return "the server's disk is full";
    case RoomRefusal::InFlight: return "the server is passing on as many notes from your PC as it may at once";
    case RoomRefusal::None: break;
  }
  if (facts.diskError) return "the server's disk failed while it was written";
  return "the store of undelivered notes could not be written";
}

std::string dateText(std::uint32_t secondsSince1970) {
  std::tm local{};
  (void)platform::toLocalCalendar(static_cast<std::time_t>(secondsSince1970), local);
  return receiptDateText(local);
}

}  // namespace

std::string noticeText(const NoticeFacts& facts) {
  const std::string recipients = escapeRichText(facts.recipients);
  std::string paragraph;
  if (facts.kind == NoticeKind::Refused) {
    paragraph = "          Your note dated \\b " + dateText(facts.noteTime) + "\\b0\\  to \\b " + recipients +
                "\\b0  was refused by the server: " + reasonText(facts) +
                ". Nobody received it; please send it again later.";
  } else {
    paragraph = "          Your note dated \\b " + dateText(facts.noteTime) + "\\b0\\  could not be kept for \\b " +
                recipients + "\\b0 : " + reasonText(facts) +
                ". They will not receive it; please send it to them again when their PCs are running.";
  }
  return serverLetterText(facts.sender, paragraph);
}

PostedNote buildNoticeNote(const NoticeFacts& facts) {
  return serverLetterNote("Note not kept", facts.sender, noticeText(facts));
}

bool NoticeLimiter::allow(const std::string& pcName, std::int64_t now) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Windows of PCs that have been quiet for a while are forgotten.
  if (windows_.size() > 4096) {
    for (auto it = windows_.begin(); it != windows_.end();) {
      it = now - it->second.start >= 60 ? windows_.erase(it) : std::next(it);
    }
  }
  Window& window = windows_[LowerCaseName(pcName)];
  if (now - window.start >= 60) window = Window{now, 0};
  if (window.sent >= kNoticesPerMinute) return false;
  ++window.sent;
  return true;
}

std::uint32_t SendNoticeToSender(ServerContext& context, const NoticeFacts& facts) {
  constexpr const char* kFunction = "SendNoticeToSender";
  // A made-up sender is nobody to tell, and its notice would only wait in the store.
  if (facts.sender.empty() || FindSystemByName(context, facts.sender).isNone()) {
    WriteMsgLog(context, EventLog::Message, kFunction,
                "Notice not sent: <" + escapeLogText(facts.sender) + "> is no known PC\n");
    return 0xFFFE;
  }
  if (!context.unsentStore.notices.allow(facts.sender, context.clock->now())) {
    WriteMsgLog(context, EventLog::Message, kFunction,
                "Notice not sent: <" + escapeLogText(facts.sender) + "> had its notices for the minute\n");
    return 0xFFFE;
  }
  if (context.notePoster(IpAddress::fromHostOrder(context.serverAddressForNotes.load()), buildNoticeNote(facts)) != 0) {
    WriteErrorLog(context, kFunction, "Unable to Send Quorix Note", facts.sender, 0);
    return 0xFFFE;
  }
  return 0;
}

}  // namespace quorix::server

#include "Server/Windows/QuorixServer/relay/receipt_notes.h"

#include <cstdio>
#include <utility>

#include "Platform/time/local_calendar.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/server_context.h"

namespace quorix::server {

namespace {

constexpr const char* kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

std::string capitalised(std::string name) {
  if (!name.empty() && name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 'a' + 'A');
  return name;
}

std::tm localFields(std::uint32_t secondsSince1970) {
  const std::time_t time = static_cast<std::time_t>(secondsSince1970);
  std::tm local{};
  (void)platform::toLocalCalendar(time, local);
  return local;
}

}  // namespace

std::string receiptDateText(const std::tm& local) {
  const int hour = local.tm_hour;
  const int hour12 = hour == 0 ? 12 : (hour > 12 ? hour - 12 : hour);
  const char* half = hour < 12 ? "AM" : "PM";
  const char* day = kDays[static_cast<unsigned>(local.tm_wday) % 7];
  const char* month = kMonths[static_cast<unsigned>(local.tm_mon) % 12];
  char text[128];
  std::snprintf(text, sizeof text, "%s, %s %d, %d   %d:%d:%d %s", day, month, local.tm_mday, local.tm_year + 1900,
                hour12, local.tm_min, local.tm_sec, half);
  return text;
}

std::string serverLetterText(const std::string& sender, const std::string& paragraph) {
  std::string text =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\froman\\fprq13\\fcharset0 Times New "
      "Roman;}{\\f1\\fswiss\\fcharset0 Arial;}}{\\colortbl ;\\red0\\green0\\blue0;}\\viewkind4\\uc1\\pard\\cf1\\f0\\fs20 "
      "Hello " +
      escapeRichText(sender) + ",\\par\n";
  text += "\\par\n";
  text += paragraph + "\\par\n";
  text += "\\par\n";
  text += "Regards,\\par\n";
  text += "QuorixServer\\par\n";
  text += "\\par\n";
  text += "\\cf0\\f1\\par\n";
  text += "}";
  return text;
}

PostedNote serverLetterNote(std::string subject, std::string to, std::string text) {
  PostedNote note;
  note.subject = std::move(subject);
  note.to = std::move(to);
  note.frameColour = 0x63B3BE;
  note.bodyColour = 0xD3EAED;
  note.titleTextColour = 0xFF0000;
  note.priority = 2;
  note.stayOnTop = 1;
  note.showDate = 0;
  note.text = std::move(text);
  return note;
}

std::string receiptText(const UnsentAckRecord& record) {
  const std::string recipient = escapeRichText(record.recipient);
  const std::string noteDate = receiptDateText(localFields(record.noteTime));
  const std::string deliveryDate = receiptDateText(localFields(record.deliveryTime));
  return serverLetterText(record.noteSender, "          Your note dated \\b " + noteDate + "\\b0\\  has been sent to \\b " +
                                                 recipient + "\\b0  on  \\b " + deliveryDate + "\\b0");
}

ReceiptNote buildReceiptNote(const UnsentAckRecord& record) {
  return serverLetterNote("Acknowldgement for Note....", record.noteSender, receiptText(record));
}

std::uint32_t SendACKForUnSentNote(ServerContext& context, UnsentAckRecord& record) {
  record.noteSender = capitalised(record.noteSender);
  record.recipient = capitalised(record.recipient);
  const ReceiptNote note = buildReceiptNote(record);
  if (context.notePoster(IpAddress::fromHostOrder(context.serverAddressForNotes.load()), note) != 0) {
    WriteErrorLog(context, "SendACKForUnSentNote", "Unable to Send Quorix Note", "", 0);
    return 0xFFFE;
  }
  return 0;
}

}  // namespace quorix::server

#include "Client/Quorix/notes/note_texts.h"

#include <ctime>

#include "Client/Quorix/notes/address_lists.h"
#include "Client/Quorix/notes/note_window.h"
#include "Platform/time/local_calendar.h"

namespace quorix::client {

namespace {
std::string formatTime(const std::tm& when, const char* pattern) {
  char text[128];
  const std::size_t n = std::strftime(text, sizeof text, pattern, &when);
  return std::string(text, n);
}
}  // namespace

std::string noteCaptionText(const NoteRecord& record) {
  std::string caption;
  if (record.showDate != 0) {
    const std::time_t created = static_cast<std::time_t>(record.created);
    std::tm utc{};
    gmtime_r(&created, &utc);
    caption = formatTime(utc, record.subject.empty() ? "%B %d, %Y  " : "%B %d, %Y - ");
  }
  caption += record.subject;
  if (!record.sender.empty()) caption += " From : " + capitalisedName(record.sender);
  return caption;
}

std::vector<std::pair<std::string, std::string>> headerPopupLines(const NoteRecord& record) {
  std::vector<std::pair<std::string, std::string>> lines;
  lines.emplace_back("    Folder : ", record.folder);
  lines.emplace_back("   Subject : ", record.subject);
  std::tm local{};
  (void)platform::toLocalCalendar(static_cast<std::time_t>(record.created), local);
  lines.emplace_back("      Date : ", formatTime(local, "%a, %b %d, %Y %I:%M %p"));
  const auto add = [&](const char* label, const std::string& list) {
    if (!list.empty()) lines.emplace_back(label, displayAddressList(list));
  };
  if ((record.flags & kNoteFlagReceived) != 0) {
    lines.emplace_back("      From : ", capitalisedName(record.sender));
    lines.emplace_back("        To : ", displayAddressList(record.to));
    add("        Cc : ", record.cc);
  } else if ((record.flags & kNoteFlagSent) != 0) {
    add("        To : ", record.sentTo);
    add("        Cc : ", record.sentCc);
    add(" Failed To : ", record.failedTo);
    add(" Failed Cc : ", record.failedCc);
  }
  return lines;
}

}  // namespace quorix::client

#include "Client/history/daybook/calendar_history.h"

#include <cctype>

namespace quorix::history {
namespace {

constexpr int kDaysInMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// Splits ", 1929" (or ", 44BC") off the end of an item's text.
void splitYear(CalendarItem& item) {
  const std::size_t comma = item.text.rfind(", ");
  if (comma == std::string::npos) return;
  std::string_view tail = std::string_view(item.text).substr(comma + 2);
  std::size_t digits = 0;
  while (digits < tail.size() && isDigit(tail[digits])) ++digits;
  if (digits == 0 || digits > 4) return;
  const std::string_view era = tail.substr(digits);
  if (!era.empty() && era != "BC" && era != "AD") return;
  item.year = std::string(tail);
  item.text.erase(comma);
}

}  // namespace

const char* describe(CalendarError error) {
  switch (error) {
    case CalendarError::None: return "no error";
    case CalendarError::BadDate: return "a date that does not exist";
    case CalendarError::LineTooLong: return "a line that is too long";
    case CalendarError::TooManyItems: return "too many items";
    case CalendarError::StrayContinuation: return "a continuation line before any item";
  }
  return "unknown error";
}

CalendarParse parseCalendarHistory(std::string_view text, std::vector<CalendarItem>& out) {
  out.clear();
  bool inComment = false;
  bool continuing = false;  // the last line began or continued an item
  int lineNumber = 0;
  const auto finishItem = [&] {
    if (continuing && !out.empty()) splitYear(out.back());
    continuing = false;
  };
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNumber;
    if (line.size() > kMaxCalendarLine) return {CalendarError::LineTooLong, lineNumber};
    if (inComment) {
      if (line.find("*/") != std::string_view::npos) inComment = false;
      continue;
    }
    if (line.substr(0, 2) == "/*") {
      finishItem();
      inComment = line.find("*/", 2) == std::string_view::npos;
      continue;
    }
    if (line.empty() || line.front() == '#') {
      finishItem();
      continue;
    }
    if (line.front() == '\t' || line.front() == ' ') {
      if (!continuing) {
        if (trim(line).empty()) continue;
        return {CalendarError::StrayContinuation, lineNumber};
      }
      const std::string_view more = trim(line);
      if (!more.empty()) out.back().text += " " + std::string(more);
      continue;
    }
    finishItem();
    // MM/DD, then a tab or blanks, then the text.
    if (line.size() < 6 || !isDigit(line[0]) || !isDigit(line[1]) || line[2] != '/' || !isDigit(line[3]) ||
        !isDigit(line[4]) || (line[5] != '\t' && line[5] != ' ')) {
      return {CalendarError::BadDate, lineNumber};
    }
    const int month = (line[0] - '0') * 10 + (line[1] - '0');
    const int day = (line[3] - '0') * 10 + (line[4] - '0');
    if (month < 1 || month > 12 || day < 1 || day > kDaysInMonth[month - 1]) {
      return {CalendarError::BadDate, lineNumber};
    }
    if (out.size() >= kMaxCalendarItems) return {CalendarError::TooManyItems, lineNumber};
    out.push_back({day, month, std::string(trim(line.substr(6))), {}});
    continuing = true;
  }
  finishItem();
  return {};
}

}  // namespace quorix::history

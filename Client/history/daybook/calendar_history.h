// Reading dated history items from a calendar file in the format of the
// system's calendar(1) data, such as calendar.history:
//
//   MM/DD<TAB>text of the event, 1929
//   <TAB>continuation of the text
//
// C-style comments and preprocessor lines are skipped. Each item keeps its
// day, month, text and, when the text ends in ", <year>" (digits, maybe
// followed by BC or AD), that year apart from the text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorix::history {

struct CalendarItem {
  int day = 0;
  int month = 0;
  std::string text;
  std::string year;  // empty when the text names none
};

enum class CalendarError {
  None,
  BadDate,       // a line begins with a date that does not exist
  LineTooLong,   // a line longer than kMaxCalendarLine
  TooManyItems,  // more than kMaxCalendarItems items
  StrayContinuation,  // a continuation line before any item
};

inline constexpr std::size_t kMaxCalendarLine = 4096;
inline constexpr std::size_t kMaxCalendarItems = 100'000;
inline constexpr std::size_t kMaxCalendarFile = 8u << 20;

struct CalendarParse {
  CalendarError error = CalendarError::None;
  int line = 0;  // the line of the error, from 1
};

// Parses text; on an error out holds the items before it.
CalendarParse parseCalendarHistory(std::string_view text, std::vector<CalendarItem>& out);
const char* describe(CalendarError error);

}  // namespace quorix::history

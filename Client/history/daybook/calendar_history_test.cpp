#include "Client/history/daybook/calendar_history.h"

#include <gtest/gtest.h>

#include "Platform/files/file_io.h"

namespace quorix::history {
namespace {

TEST(ParseCalendarHistory, ReadsItemsContinuationsAndYears) {
  const std::string text =
      "/*\n * History\n */\n\n#ifndef _x_\n"
      "01/01\tCastro expels Cuban President Batista, 1959\n"
      "01/02\tCanada and the United States agree on a plan to preserve\n"
      "\tNiagara Falls, 1929\n"
      "01/05\tTwelfth night\n"
      "03/15\tJulius Caesar assassinated, 44BC\n"
      "02/29\tLeap day, 1504\n"
      "12/31 Blank after the date, 2000\n"
      "07/04\tApollo 11, 2 astronauts, the moon\n"
      "#endif\n";
  std::vector<CalendarItem> items;
  const CalendarParse parsed = parseCalendarHistory(text, items);
  ASSERT_EQ(parsed.error, CalendarError::None);
  ASSERT_EQ(items.size(), 7u);
  const struct {
    int day, month;
    const char* text;
    const char* year;
  } expected[] = {
      {1, 1, "Castro expels Cuban President Batista", "1959"},
      {2, 1, "Canada and the United States agree on a plan to preserve Niagara Falls", "1929"},
      {5, 1, "Twelfth night", ""},
      {15, 3, "Julius Caesar assassinated", "44BC"},
      {29, 2, "Leap day", "1504"},
      {31, 12, "Blank after the date", "2000"},
      {4, 7, "Apollo 11, 2 astronauts, the moon", ""},
  };
  for (std::size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i].day, expected[i].day);
    EXPECT_EQ(items[i].month, expected[i].month);
    EXPECT_EQ(items[i].text, expected[i].text);
    EXPECT_EQ(items[i].year, expected[i].year);
  }
}

struct MalformedCase {
  const char* name;
  std::string text;
  CalendarError error;
  int line;
  std::size_t itemsBefore;
};

const MalformedCase kMalformed[] = {
    {"MonthThirteen", "13/01\tx\n", CalendarError::BadDate, 1, 0},
    {"DayZero", "01/00\tx\n", CalendarError::BadDate, 1, 0},
    {"April31", "01/01\ta\n04/31\tx\n", CalendarError::BadDate, 2, 1},
    {"NoSeparator", "01/01x\n", CalendarError::BadDate, 1, 0},
    {"ShortLine", "01/1\n", CalendarError::BadDate, 1, 0},
    {"NotADate", "LANG=C\n", CalendarError::BadDate, 1, 0},
    {"StrayContinuation", "\tno item yet\n", CalendarError::StrayContinuation, 1, 0},
    {"LineTooLong", "01/01\t" + std::string(kMaxCalendarLine, 'x') + "\n", CalendarError::LineTooLong, 1, 0},
};

class MalformedCalendar : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedCalendar, StopsAtTheLineWithItsError) {
  std::vector<CalendarItem> items;
  const CalendarParse parsed = parseCalendarHistory(GetParam().text, items);
  EXPECT_EQ(parsed.error, GetParam().error);
  EXPECT_EQ(parsed.line, GetParam().line);
  EXPECT_EQ(items.size(), GetParam().itemsBefore);
}

INSTANTIATE_TEST_SUITE_P(Calendar, MalformedCalendar, ::testing::ValuesIn(kMalformed),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ParseCalendarHistory, ReadsTheInstalledCalendarWhole) {
  const std::string installed = "/usr/share/calendar/calendar.history";
  std::vector<std::uint8_t> bytes;
  if (!platform::readWholeFile(installed, kMaxCalendarFile, bytes).ok()) GTEST_SKIP() << "no " << installed;
  std::vector<CalendarItem> items;
  const CalendarParse parsed =
      parseCalendarHistory(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), items);
  ASSERT_EQ(parsed.error, CalendarError::None) << "line " << parsed.line;
  EXPECT_GT(items.size(), 500u);
  int withYear = 0;
  for (const CalendarItem& item : items) withYear += item.year.empty() ? 0 : 1;
  EXPECT_GT(withYear, static_cast<int>(items.size()) / 2);
}

}  // namespace
}  // namespace quorix::history

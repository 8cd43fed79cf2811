// The due dates of a recurring rule, as local calendar dates (day numbers
// counted from 1970-01-01). Every due date of a reminder is at the clock time
// of its start, so the series works on dates alone and daylight saving never
// moves it.
//
// The series begins on the first date on or after the start date that the
// rule names; its rhythm is counted from there: every N days; every N weeks
// (weeks run Sunday to Saturday) on the selected weekdays; every N months or
// years on a day number, where a month or year that lacks the day is passed
// over and the series goes on; every N months or years on an ordinal
// weekday or day, which every month has. An interval of 0 counts as 1.
// No date outside the years 1601 to 30827 belongs to a series.
#pragma once

#include <cstdint>
#include <optional>

#include "Client/Quorix/reminders/reminder_records.h"
#include "Platform/time/civil_days.h"

namespace quorix::reminders {

using DayNumber = std::int64_t;

DayNumber dayNumberOf(const platform::CivilDate& date);
platform::CivilDate dateOfDay(DayNumber day);

class RecurrenceSeries {
 public:
  // None when the rule names no date at all (no weekday selected, a day
  // number or month that no month has, an ordinal above 4, a pattern above
  // 3) or the start date lies outside the accepted years.
  static std::optional<RecurrenceSeries> of(const RecurrenceRule& rule, DayNumber startDay);

  DayNumber first() const { return first_; }
  // The first due date on or after day (the first one for any earlier day);
  // none past the last accepted year.
  std::optional<DayNumber> onOrAfter(DayNumber day) const;
  std::optional<DayNumber> after(DayNumber day) const { return onOrAfter(day + 1); }
  // The last due date before day; none when day is not after the first.
  std::optional<DayNumber> before(DayNumber day) const;
  // The number of due dates before day, counted up to cap at most.
  std::uint64_t countBefore(DayNumber day, std::uint64_t cap) const;
  // The due date with index n (0 the first); none past the last year.
  std::optional<DayNumber> nth(std::uint64_t n) const;

 private:
  enum class Kind { daily, weekly, monthlyOnDay, monthlyOnOrdinal, yearlyOnDay, yearlyOnOrdinal };
  RecurrenceSeries(Kind kind, const RecurrenceRule& rule, std::int64_t step);

  // The due date of a period (a month index year*12 + month - 1, or a year)
  // for the four month kinds; none when the period lacks the day.
  std::optional<DayNumber> dateInPeriod(std::int64_t period) const;
  std::int64_t periodOf(DayNumber day) const;
  std::optional<DayNumber> weeklyOnOrAfter(DayNumber day) const;
  std::uint64_t weeklyCountBefore(DayNumber day) const;
  std::optional<DayNumber> weeklyNth(std::uint64_t n) const;

  Kind kind_;
  std::int64_t step_;  // the interval, at least 1
  int dayOfMonth_ = 1;
  int month_ = 1;       // 1 to 12, yearly kinds
  int ordinal_ = 0;     // 0 to 4
  int ordinalDay_ = 0;  // 0 to 7
  std::uint8_t weekdays_ = 0;  // bit 0 Sunday .. bit 6 Saturday
  int perWeek_ = 0;
  DayNumber first_ = 0;
  std::int64_t anchor_ = 0;  // the first date's week start, month index or year
  int firstWeekCount_ = 0;   // selected days of the first week from the first date on
};

}  // namespace quorix::reminders

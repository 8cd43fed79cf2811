#include "Client/Quorix/reminders/reminder_texts.h"

#include <cstdio>

#include "Client/Quorix/reminders/local_time.h"

namespace quorix::reminders {

namespace {

const char* const kDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

std::string printed(const char* format, int value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string dayNumberText(int day) {
  const char* suffix = "th";
  if (day == 1 || day == 21 || day == 31) suffix = "st";
  if (day == 2 || day == 22) suffix = "nd";
  if (day == 3 || day == 23) suffix = "rd";
  return std::to_string(day) + " " + suffix;
}

}  // namespace

std::string DescribeRecurrence(const RecurrenceRule& rule) {
  std::string head;
  std::string tail;
  if (rule.enabled != 1) return "No recurrence";
  const int interval = rule.interval;
  auto every = [&](const char* one, const char* many) { return interval == 1 ? std::string(one) : printed(many, interval); };
  switch (rule.pattern) {
    case 0: head = every("Every day", "Every %d days"); break;
    case 1: {
      head = every("Every week", "Every %d weeks");
      std::string days;
      for (int i = 0; i < 7; ++i) {
        if (rule.weekdays[i] != 1) continue;
        if (!days.empty()) days += ", ";
        days += kDayNames[i];
      }
      if (!days.empty()) tail = " on " + days;
      break;
    }
    case 2:
    case 3: {
      head = rule.pattern == 2 ? every("Every month", "Every %d months") : every("Every year", "Every %d years");
      head += " on ";
      if (rule.monthMode == 0) {
        tail = dayNumberText(rule.dayOfMonth);
      } else {
        static const char* const kOrdinals[5] = {"first", "second", "third", "fourth", "last"};
        static const char* const kDays[8] = {" Sunday",   " Monday", " Tuesday",  " Wednesday",
                                             " Thursday", " Friday", " Saturday", " day"};
        if (rule.ordinal < 5) tail += kOrdinals[rule.ordinal];
        if (rule.ordinalDay < 8) tail += kDays[rule.ordinalDay];
      }
      if (rule.pattern == 3) {
        const int month = rule.monthMode == 0 ? rule.dayMonth : rule.ordinalMonth;
        tail += " of ";
        if (month < 12) tail += kMonthNames[month];
      }
      break;
    }
    default: head = "None"; break;
  }
  if (rule.endKind == 1) tail += printed(", till %d occurrence(s)", rule.endCount);
  if (rule.endKind == 2) tail += ", till " + FormatTime("%b %d, %Y", rule.endDate);
  return head + tail;
}

std::string DescribeAction(const ReminderAction& action) {
  if (action.show != 1 && action.beep != 1) return "None";
  if (action.show == 1) return action.beep == 1 ? "Show reminder and beep" : "Show reminder";
  return "Beep";
}

const char* UnitWord(std::uint16_t unit) {
  static const char* const kWords[5] = {"Minutes", "Hours", "Days", "Weeks", "Months"};
  return unit < 5 ? kWords[unit] : kWords[0];
}

std::string AmountText(std::uint16_t amount, std::uint16_t unit) { return printed("%d ", amount) + UnitWord(unit); }

std::string FormatTime(const char* format, const SystemTime& time) {
  const bool validDate = isValidDate(time.year, time.month, time.day);
  const int weekday = validDate ? weekdayOfDate(time.year, time.month, time.day) : 0;
  const int month = time.month >= 1 && time.month <= 12 ? time.month - 1 : 0;
  const int hour12 = time.hour % 12 == 0 ? 12 : time.hour % 12;
  std::string out;
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%' || p[1] == '\0') {
      out += *p;
      continue;
    }
    switch (*++p) {
      case 'a': out += std::string(kDayNames[weekday], 3); break;
      case 'A': out += kDayNames[weekday]; break;
      case 'b': out += std::string(kMonthNames[month], 3); break;
      case 'B': out += kMonthNames[month]; break;
      case 'd': out += printed("%02d", time.day); break;
      case 'Y': out += printed("%d", time.year); break;
      case 'I': out += printed("%02d", hour12); break;
      case 'H': out += printed("%02d", time.hour); break;
      case 'M': out += printed("%02d", time.minute); break;
      case 'S': out += printed("%02d", time.second); break;
      case 'p': out += time.hour < 12 ? "AM" : "PM"; break;
      case '%': out += '%'; break;
      default:
        out += '%';
        out += *p;
        break;
    }
  }
  return out;
}

std::string ListStartText(const SystemTime& start) { return FormatTime("%a, %b %d, %Y %I:%M %p", start); }

std::string AlarmTimeText(const SystemTime& fireTime) { return FormatTime("%A, %b %d, %Y, %I:%M %p", fireTime); }

}  // namespace quorix::reminders

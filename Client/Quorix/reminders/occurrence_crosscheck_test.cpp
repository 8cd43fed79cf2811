// A large generated set of rules, each computed here and by dateutil's
// rrule (python3-dateutil) for the features they share: the first alarms of
// the series, one after the other, and the catch-up answer at a chosen now,
// in three zones with daylight saving.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Client/Quorix/reminders/occurrence.h"
#include "Client/Quorix/reminders/reminder_test_support.h"
#include "Platform/processes/process.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::reminders {
namespace {

using testing::at;

constexpr int kRules = 3000;
constexpr int kAlarms = 10;  // as many as the script reports
// dateutil reads only the zone files' transitions, which end in 2037; later
// years are left out on both sides.
constexpr int kLastYear = 2036;
const char* const kZones[] = {"Europe/Berlin", "America/New_York", "Australia/Sydney"};
const char* const kPython = "/usr/bin/python3";

struct Generated {
  std::string zone;
  ReminderRecord reminder;
  SystemTime now;
};

std::string minuteText(const SystemTime& t) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02u %02u:%02u", unsigned{t.year}, unsigned{t.month},
                unsigned{t.day}, unsigned{t.hour}, unsigned{t.minute});
  return buffer;
}

// Rules weighted towards what calendars make hard: clock times near the
// changes, month ends, 29 February, short and long intervals, ends.
Generated generate(std::mt19937& random) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  Generated g;
  g.zone = kZones[pick(0, 2)];
  ReminderRecord& r = g.reminder;
  const int year = pick(2020, 2032);
  const int month = pick(1, 12);
  const int day = pick(1, daysInMonth(year, month));
  static const int kHours[] = {0, 1, 2, 2, 3, 23, 8, 12};
  r.start = at(year, month, day, pick(0, 3) == 0 ? pick(0, 23) : kHours[pick(0, 7)], pick(0, 3) * 15);
  RecurrenceRule& rule = r.recurrence;
  rule.enabled = 1;
  rule.pattern = static_cast<std::uint16_t>(pick(0, 3));
  rule.interval = static_cast<std::uint16_t>(pick(0, 4) == 0 ? pick(1, 12) : pick(1, 3));
  do {
    for (auto& flag : rule.weekdays) flag = pick(0, 2) == 0 ? 1 : 0;
  } while (rule.pattern == 1 && pick(0, 9) != 0 && rule.weekdays == std::array<std::uint8_t, 7>{});
  rule.monthMode = static_cast<std::uint16_t>(pick(0, 1));
  rule.dayOfMonth = static_cast<std::uint16_t>(pick(0, 1) == 0 ? pick(28, 31) : pick(1, 31));
  rule.dayMonth = static_cast<std::uint16_t>(pick(0, 2) == 0 ? 1 : pick(0, 11));
  rule.ordinalMonth = rule.dayMonth;
  rule.ordinal = static_cast<std::uint16_t>(pick(0, 4));
  rule.ordinalDay = static_cast<std::uint16_t>(pick(0, 7));
  rule.endKind = static_cast<std::uint16_t>(pick(0, 2));
  rule.endCount = static_cast<std::uint16_t>(pick(1, 12));
  rule.endDate = at(year + pick(0, 3), pick(1, 12), pick(1, 28));
  static const std::uint16_t kUnits[] = {0, 0, 1, 2, 3, 4, 9};
  if (pick(0, 1) == 0) {
    r.advanceUnit = kUnits[pick(0, 6)];
    r.advanceAmount = static_cast<std::uint16_t>(r.advanceUnit == 0 || r.advanceUnit == 9 ? pick(1, 120) : pick(1, 3));
  }
  const int nowYear = year + pick(0, 3);
  const int nowMonth = pick(1, 12);
  g.now = at(nowYear, nowMonth, pick(1, daysInMonth(nowYear, nowMonth)), pick(0, 23), pick(0, 59));
  return g;
}

std::string inputLine(int id, const Generated& g) {
  const ReminderRecord& r = g.reminder;
  const RecurrenceRule& rule = r.recurrence;
  int mask = 0;
  for (int i = 0; i < 7; ++i) mask |= rule.weekdays[i] == 1 ? 1 << i : 0;
  std::ostringstream line;
  line << id << ' ' << g.zone << ' ' << r.start.year << ' ' << r.start.month << ' ' << r.start.day << ' '
       << r.start.hour << ' ' << r.start.minute << ' ' << rule.pattern << ' ' << rule.interval << ' ' << mask << ' '
       << rule.monthMode << ' ' << rule.dayOfMonth << ' ' << rule.dayMonth << ' ' << rule.ordinal << ' '
       << rule.ordinalDay << ' ' << rule.endKind << ' ' << rule.endCount << ' ' << rule.endDate.year << ' '
       << rule.endDate.month << ' ' << rule.endDate.day << ' ' << r.advanceAmount << ' ' << r.advanceUnit << ' '
       << g.now.year << ' ' << g.now.month << ' ' << g.now.day << ' ' << g.now.hour << ' ' << g.now.minute << '\n';
  return line.str();
}

// The series as this code computes it: the first alarm, then each next one
// after the one before; and the catch-up answer at now.
std::string ourLine(int id, const Generated& g) {
  const platform::CalendarZone& zone = testing::zoneNamed(g.zone);
  std::string alarms;
  ReminderRecord walk = g.reminder;
  const SystemTime farPast = at(1700, 1, 1);
  for (int i = 0; i < kAlarms; ++i) {
    SystemTime occurrence;
    if (NextOccurrence(walk, farPast, occurrence, zone) == OccurrenceResult::NoOccurrence) break;
    if (occurrence.year > kLastYear) break;
    if (i > 0) alarms += ';';
    alarms += minuteText(occurrence);
    walk.hasLastOccurrence = 1;
    walk.lastOccurrence = occurrence;
  }
  ReminderRecord fresh = g.reminder;
  SystemTime occurrence;
  std::string catchUp = "N";
  switch (AdvanceOccurrence(fresh, g.now, occurrence, zone)) {
    case OccurrenceResult::Passed: catchUp = "P " + minuteText(occurrence); break;
    case OccurrenceResult::Upcoming:
      if (occurrence.year <= kLastYear) catchUp = "U " + minuteText(occurrence);
      break;
    default: break;
  }
  return std::to_string(id) + "|" + alarms + "|" + catchUp;
}

bool pythonHasDateutil() {
  platform::ChildProcess probe;
  platform::StartOptions options;
  options.discardOutput = true;
  if (!probe.start({kPython, "-c", "import dateutil.rrule"}, options).ok()) return false;
  int status = -1;
  return probe.wait(std::chrono::seconds(30), &status).ok() && status == 0;
}

TEST(OccurrenceCrossCheckTest, GeneratedRulesAgreeWithDateutil) {
  if (!pythonHasDateutil()) GTEST_SKIP() << "python3-dateutil is not installed";
  std::mt19937 random(20260329);
  std::vector<Generated> rules;
  std::string input;
  for (int id = 0; id < kRules; ++id) {
    rules.push_back(generate(random));
    input += inputLine(id, rules.back());
  }
  quorix::testing::TempFolder folder("qxrrule");
  ASSERT_TRUE(folder.writeFile("rules.txt", std::vector<std::uint8_t>(input.begin(), input.end())));
  platform::ChildProcess python;
  platform::StartOptions options;
  options.errorFile = folder / "errors.txt";
  ASSERT_TRUE(python.start({kPython, QUORIX_CROSSCHECK_SCRIPT, folder / "rules.txt", folder / "expected.txt"}, options)
                  .ok());
  int status = -1;
  ASSERT_TRUE(python.wait(std::chrono::seconds(240), &status).ok());
  std::ifstream errors(folder / "errors.txt");
  const std::string errorText((std::istreambuf_iterator<char>(errors)), std::istreambuf_iterator<char>());
  ASSERT_EQ(status, 0) << errorText;

  std::ifstream expected(folder / "expected.txt");
  std::string line;
  int compared = 0;
  int mismatches = 0;
  while (std::getline(expected, line)) {
    const int id = std::stoi(line.substr(0, line.find('|')));
    ASSERT_LT(id, kRules);
    const std::string ours = ourLine(id, rules[static_cast<std::size_t>(id)]);
    if (ours != line && ++mismatches <= 10) {
      ADD_FAILURE() << "rule: " << inputLine(id, rules[static_cast<std::size_t>(id)]) << "dateutil: " << line
                    << "\nours:     " << ours;
    }
    ++compared;
  }
  EXPECT_EQ(compared, kRules);
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace quorix::reminders

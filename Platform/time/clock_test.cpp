#include "Platform/time/clock.h"

#include <gtest/gtest.h>

#include "Platform/desktop/message_box.h"
#include "Platform/files/paths.h"

#include <cstdlib>

namespace quorix::platform {
namespace {

constexpr std::time_t k2024_03_31_00_30_Utc = 1711845000;

TEST(FakeClock, ShowsLocalTimeInItsZoneAndAdvancesOnlyWhenTold) {
  FakeClock clock(k2024_03_31_00_30_Utc, 3600, TimeZoneInformation{});
  clock.setMilliseconds(250);
  EXPECT_EQ(clock.localTime(), (SystemTime{2024, 3, 0, 31, 1, 30, 0, 250}));
  clock.advance(86400);
  EXPECT_EQ(clock.localTime().day, 1);
  EXPECT_EQ(clock.localTime().month, 4);
  EXPECT_EQ(clock.now(), k2024_03_31_00_30_Utc + 86400);
}

TEST(FakeClock, SettingNeedsThePrivilegeAndAValidTime) {
  FakeClock clock(k2024_03_31_00_30_Utc, 0, TimeZoneInformation{});
  const SystemTime target{2025, 1, 0, 2, 3, 4, 5, 6};
  clock.allowSetting(false);
  EXPECT_EQ(clock.setLocalTime(target).code, ClockSetCode::NotPermitted);
  EXPECT_EQ(clock.now(), k2024_03_31_00_30_Utc);
  clock.allowSetting(true);
  ASSERT_TRUE(clock.setLocalTime(target).ok());
  EXPECT_EQ(clock.lastSetTime(), target);
  EXPECT_EQ(clock.localTime().year, 2025);
}

struct BadTime {
  const char* name;
  SystemTime time;
};

class InvalidTimes : public ::testing::TestWithParam<BadTime> {};

TEST_P(InvalidTimes, AreRefusedBeforeAnythingChanges) {
  FakeClock fake(k2024_03_31_00_30_Utc, 0, TimeZoneInformation{});
  EXPECT_EQ(fake.setLocalTime(GetParam().time).code, ClockSetCode::InvalidTime);
  EXPECT_EQ(fake.now(), k2024_03_31_00_30_Utc);
  RealClock real;  // refused before clock_settime is ever reached
  EXPECT_EQ(real.setLocalTime(GetParam().time).code, ClockSetCode::InvalidTime);
}

INSTANTIATE_TEST_SUITE_P(Times, InvalidTimes,
                         ::testing::Values(BadTime{"Month13", {2024, 13, 0, 1, 0, 0, 0, 0}},
                                           BadTime{"Month0", {2024, 0, 0, 1, 0, 0, 0, 0}},
                                           BadTime{"Day32", {2024, 1, 0, 32, 0, 0, 0, 0}},
                                           BadTime{"Hour24", {2024, 1, 0, 1, 24, 0, 0, 0}},
                                           BadTime{"Minute60", {2024, 1, 0, 1, 0, 60, 0, 0}},
                                           BadTime{"Millis1000", {2024, 1, 0, 1, 0, 0, 0, 1000}},
                                           BadTime{"Year1969", {1969, 1, 0, 1, 0, 0, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RealClock, ReadsTheLocalTimeAndZone) {
  RealClock clock;
  const SystemTime now = clock.localTime();
  EXPECT_GE(now.year, 2024);
  EXPECT_LE(now.milliseconds, 999);
  const TimeZoneInformation zone = clock.timeZone();
  EXPECT_GE(zone.bias, -14 * 60);
  EXPECT_LE(zone.bias, 12 * 60);
}

TEST(MessageBoxes, TheDefaultAnswerIsTheDefaultButton) {
  EXPECT_EQ(defaultAnswer({MessageBoxButtons::Ok}), MessageBoxAnswer::Ok);
  EXPECT_EQ(defaultAnswer({MessageBoxButtons::YesNo}), MessageBoxAnswer::Yes);
  EXPECT_EQ(defaultAnswer({MessageBoxButtons::YesNo, MessageBoxIcon::Question, true}), MessageBoxAnswer::No);
  EXPECT_EQ(defaultAnswer({MessageBoxButtons::OkCancel, MessageBoxIcon::None, true}), MessageBoxAnswer::Cancel);
  HeadlessMessageBoxes headless;
  EXPECT_EQ(headless.show("text", "caption", {MessageBoxButtons::YesNo}), MessageBoxAnswer::Yes);
}

}  // namespace
}  // namespace quorix::platform

namespace quorix::platform {
namespace {

TEST(RealClockUnderTestRoots, NeverSetsTheMachineClock) {
  setPathRootsForTesting({"/nonexistent/sys", "/nonexistent/data", "/nonexistent/run"});
  RealClock clock;
  // The current time itself, so that even a broken guard would change nothing.
  const ClockSetStatus status = clock.setLocalTime(clock.localTime());
  clearPathRootsForTesting();
  EXPECT_EQ(status.code, ClockSetCode::NotPermitted);
  EXPECT_FALSE(pathRootsRedirectedForTesting() && std::getenv("QUORIX_SYSTEM_DIR") == nullptr);
}

TEST(SystemClock, IsOneRealClock) {
  const Clock& clock = systemClock();
  EXPECT_EQ(&clock, &systemClock());
  EXPECT_NE(dynamic_cast<const RealClock*>(&clock), nullptr);
  EXPECT_GT(clock.now(), k2024_03_31_00_30_Utc);
}

}  // namespace
}  // namespace quorix::platform

#include "Client/Quorix/link/time_sync.h"

#include <gtest/gtest.h>

#include <limits>

namespace quorix::client {
namespace {

std::vector<std::uint8_t> bytesOf(const SystemTime& t) {
  ByteWriter w;
  writeSystemTime(w, t);
  return w.take();
}

// The fake clock's local time: 2023-11-14 23:13:20 (one hour east of UTC).
constexpr SystemTime kLocalNow{2023, 11, 2, 14, 23, 13, 20, 0};

struct TimeCase {
  const char* name;
  std::vector<std::uint8_t> datagram;
  bool timeSync;
  bool settingAllowed;
  TimeApply expected;
};

class ServerTime : public ::testing::TestWithParam<TimeCase> {};

TEST_P(ServerTime, IsAppliedOnlyWhenValidAllowedAndSet) {
  const TimeCase& c = GetParam();
  platform::FakeClock clock(1'700'000'000, 3600, TimeZoneInformation{});
  clock.allowSetting(c.settingAllowed);
  EXPECT_EQ(applyServerTime(c.datagram, c.timeSync, clock), c.expected);
  EXPECT_EQ(clock.lastSetTime().has_value(), c.expected == TimeApply::Set);
}

SystemTime with(SystemTime t, std::uint16_t SystemTime::*field, std::uint16_t value) {
  t.*field = value;
  return t;
}

INSTANTIATE_TEST_SUITE_P(
    Datagrams, ServerTime,
    ::testing::Values(
        TimeCase{"LocalTimesAgree", bytesOf(kLocalNow), true, true, TimeApply::AlreadyEqual},
        TimeCase{"MillisecondsAndWeekdayIgnored",
                 bytesOf(with(with(kLocalNow, &SystemTime::milliseconds, 999), &SystemTime::dayOfWeek, 5)), true,
                 true, TimeApply::AlreadyEqual},
        TimeCase{"OneSecondOff", bytesOf(with(kLocalNow, &SystemTime::second, 21)), true, true, TimeApply::Set},
        TimeCase{"SetRefused", bytesOf(with(kLocalNow, &SystemTime::second, 21)), true, false,
                 TimeApply::SetFailed},
        TimeCase{"SyncOff", bytesOf(with(kLocalNow, &SystemTime::second, 21)), false, true, TimeApply::Disabled},
        TimeCase{"Month13", bytesOf(with(kLocalNow, &SystemTime::month, 13)), true, true, TimeApply::BadFields},
        TimeCase{"February30", bytesOf(with(with(kLocalNow, &SystemTime::month, 2), &SystemTime::day, 30)), true,
                 true, TimeApply::BadFields},
        TimeCase{"Hour24", bytesOf(with(kLocalNow, &SystemTime::hour, 24)), true, true, TimeApply::BadFields},
        TimeCase{"Second60", bytesOf(with(kLocalNow, &SystemTime::second, 60)), true, true, TimeApply::BadFields},
        TimeCase{"Year1969", bytesOf(with(kLocalNow, &SystemTime::year, 1969)), true, true, TimeApply::BadFields},
        TimeCase{"FifteenBytes", std::vector<std::uint8_t>(15, 1), true, true, TimeApply::WrongSize},
        TimeCase{"SeventeenBytes", std::vector<std::uint8_t>(17, 1), true, true, TimeApply::WrongSize}),
    [](const auto& info) { return std::string(info.param.name); });

class RecordingZoneSetter : public TimeZoneSetter {
 public:
  bool setTimeZone(const TimeZoneInformation& zone) override {
    last = zone;
    ++calls;
    return true;
  }
  TimeZoneInformation last;
  int calls = 0;
};

TEST(ServerZone, IsSetOnlyWhenItDiffers) {
  TimeZoneInformation local;
  local.bias = -60;
  setZoneName(local.standardName, "CET");
  platform::FakeClock clock(1'700'000'000, 3600, local);
  RecordingZoneSetter setter;
  ByteWriter same;
  writeTimeZoneInformation(same, local);
  EXPECT_EQ(applyServerZone(same.bytes(), true, clock, &setter), ZoneApply::AlreadyEqual);
  TimeZoneInformation other = local;
  other.bias = -120;
  ByteWriter different;
  writeTimeZoneInformation(different, other);
  EXPECT_EQ(applyServerZone(different.bytes(), false, clock, &setter), ZoneApply::Disabled);
  EXPECT_EQ(applyServerZone(different.bytes(), true, clock, nullptr), ZoneApply::NoSetter);
  EXPECT_EQ(applyServerZone(different.bytes(), true, clock, &setter), ZoneApply::Set);
  EXPECT_EQ(setter.last, other);
  std::vector<std::uint8_t> shortBlock(different.bytes().begin(), different.bytes().end() - 1);
  EXPECT_EQ(applyServerZone(shortBlock, true, clock, &setter), ZoneApply::WrongSize);
  TimeZoneInformation bad = other;
  bad.daylightDate.month = 14;
  ByteWriter badBytes;
  writeTimeZoneInformation(badBytes, bad);
  EXPECT_EQ(applyServerZone(badBytes.bytes(), true, clock, &setter), ZoneApply::BadFields);
  EXPECT_EQ(setter.calls, 1);
}

struct HostileZone {
  const char* name;
  std::int32_t bias;
  std::int32_t standardBias;
  std::int32_t daylightBias;
  ZoneApply expected;
};

class ServerZoneBiases : public ::testing::TestWithParam<HostileZone> {};

TEST_P(ServerZoneBiases, AreRefusedWhenTheyOrTheirOffsetsPassADay) {
  const HostileZone& c = GetParam();
  platform::FakeClock clock(1'700'000'000, 3600, TimeZoneInformation{});
  RecordingZoneSetter setter;
  TimeZoneInformation zone;
  zone.bias = c.bias;
  zone.standardBias = c.standardBias;
  zone.daylightBias = c.daylightBias;
  setZoneName(zone.standardName, "XST");
  ByteWriter bytes;
  writeTimeZoneInformation(bytes, zone);
  EXPECT_EQ(applyServerZone(bytes.bytes(), true, clock, &setter), c.expected);
  EXPECT_EQ(setter.calls, c.expected == ZoneApply::Set ? 1 : 0);
}

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

INSTANTIATE_TEST_SUITE_P(
    Blocks, ServerZoneBiases,
    ::testing::Values(HostileZone{"Ordinary", 300, 0, -60, ZoneApply::Set},
                      HostileZone{"WholeDayEachWay", 1440, 0, -1440, ZoneApply::Set},
                      HostileZone{"StandardBiasMin", 0, kMin, 0, ZoneApply::BadFields},
                      HostileZone{"DaylightBiasMax", 0, 0, kMax, ZoneApply::BadFields},
                      HostileZone{"SumOverflows", kMax, kMax, 0, ZoneApply::BadFields},
                      HostileZone{"BiasMinNegated", kMin, 0, 0, ZoneApply::BadFields},
                      HostileZone{"SumPastADay", 1440, 1, 0, ZoneApply::BadFields},
                      HostileZone{"DaylightSumPastADay", -1000, 0, -441, ZoneApply::BadFields}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorix::client

#include "Common/time_layouts.h"

#include <gtest/gtest.h>

namespace quorix {
namespace {

TimeZoneInformation sampleZone() {
  TimeZoneInformation zone;
  zone.bias = -60;
  setZoneName(zone.standardName, "CET");
  zone.standardDate = {0, 10, 0, 5, 3, 0, 0, 0};
  zone.standardBias = 0;
  setZoneName(zone.daylightName, "CEST");
  zone.daylightDate = {0, 3, 0, 5, 2, 0, 0, 0};
  zone.daylightBias = -60;
  return zone;
}

TEST(TimeLayouts, SystemTimeIsSixteenLittleEndianBytesInFieldOrder) {
  ByteWriter w;
  writeSystemTime(w, {2024, 3, 0, 31, 2, 30, 15, 999});
  EXPECT_EQ(w.bytes(), (std::vector<std::uint8_t>{0xE8, 0x07, 3, 0, 0, 0, 31, 0, 2, 0, 30, 0, 15, 0, 0xE7, 0x03}));
}

TEST(TimeLayouts, TimeZoneBlockIs172BytesWithFieldsAtTheirOffsets) {
  ByteWriter w;
  writeTimeZoneInformation(w, sampleZone());
  const auto& b = w.bytes();
  ASSERT_EQ(b.size(), kTimeZoneInformationBytes);
  EXPECT_EQ(static_cast<std::int32_t>(loadU32(&b[0])), -60);  // bias
  EXPECT_EQ(loadU16(&b[4]), 'C');                             // standard name, UTF-16
  EXPECT_EQ(loadU16(&b[4 + 64 + 2]), 10);                      // standard date month
  EXPECT_EQ(loadU32(&b[84]), 0u);                              // standard bias
  EXPECT_EQ(loadU16(&b[88 + 4]), 'S');                         // daylight name "CEST"
  EXPECT_EQ(loadU16(&b[152 + 2]), 3);                          // daylight date month
  EXPECT_EQ(static_cast<std::int32_t>(loadU32(&b[168])), -60); // daylight bias
}

TEST(TimeLayouts, RoundTripKeepsEveryField) {
  ByteWriter w;
  const TimeZoneInformation zone = sampleZone();
  const SystemTime time{2025, 12, 5, 26, 23, 59, 58, 7};
  writeSystemTime(w, time);
  writeTimeZoneInformation(w, zone);
  ByteReader r(w.bytes());
  SystemTime readTime;
  TimeZoneInformation readZone;
  ASSERT_EQ(readSystemTime(r, readTime), DecodeError::None);
  ASSERT_EQ(readTimeZoneInformation(r, readZone), DecodeError::None);
  EXPECT_EQ(readTime, time);
  EXPECT_EQ(readZone, zone);
  EXPECT_EQ(zoneName(readZone.daylightName), "CEST");
  EXPECT_TRUE(r.atEnd());
}

struct ShortBlock {
  const char* name;
  std::size_t size;
  bool zone;
};

class TimeLayoutsShortInput : public ::testing::TestWithParam<ShortBlock> {};

TEST_P(TimeLayoutsShortInput, IsRefusedWithoutMovingThePosition) {
  const std::vector<std::uint8_t> bytes(GetParam().size, 0xAB);
  ByteReader r(bytes);
  SystemTime time{1, 1, 1, 1, 1, 1, 1, 1};
  TimeZoneInformation zone = sampleZone();
  const DecodeError error = GetParam().zone ? readTimeZoneInformation(r, zone) : readSystemTime(r, time);
  EXPECT_EQ(error, DecodeError::ShortInput);
  EXPECT_EQ(r.position(), 0u);
  EXPECT_EQ(zone, sampleZone());
}

INSTANTIATE_TEST_SUITE_P(Blocks, TimeLayoutsShortInput,
                         ::testing::Values(ShortBlock{"EmptyTime", 0, false}, ShortBlock{"Time15", 15, false},
                                           ShortBlock{"EmptyZone", 0, true}, ShortBlock{"Zone171", 171, true},
                                           ShortBlock{"ZoneOfTimeSize", 16, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TimeLayouts, ZoneNamesAreCutSoThatANulAlwaysEndsThem) {
  std::array<char16_t, kTimeZoneNameUnits> field{};
  setZoneName(field, std::string(40, 'x'));
  EXPECT_EQ(field[30], u'x');
  EXPECT_EQ(field[31], u'\0');
  EXPECT_EQ(zoneName(field), std::string(31, 'x'));
  setZoneName(field, "");
  EXPECT_EQ(zoneName(field), "");
}

}  // namespace
}  // namespace quorix

#include "Client/Quorix/records/client_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorix::client {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ClientCodec, PutsWriteLittleEndianAtTheOffsetAndAdvance) {
  Bytes buffer(16, 0xAA);
  int offset = 5;
  EXPECT_EQ(PutUInt16(buffer.data(), 0x1234, 0, &offset), 1);
  EXPECT_EQ(offset, 7);
  EXPECT_EQ(buffer[5], 0x34);
  EXPECT_EQ(buffer[6], 0x12);
  EXPECT_EQ(buffer[4], 0xAA);
  EXPECT_EQ(PutUInt32(buffer.data(), 0xDEADBEEF, 0, &offset), 1);
  EXPECT_EQ(offset, 11);
  EXPECT_EQ(Bytes(buffer.begin() + 7, buffer.begin() + 11), (Bytes{0xEF, 0xBE, 0xAD, 0xDE}));
}

TEST(ClientCodec, PutCStringWritesCountThenBytesAndEmptyAsTwoZeros) {
  Bytes buffer(8, 0xAA);
  int offset = 0;
  EXPECT_EQ(PutCString(buffer.data(), "", 0, &offset), 1);
  EXPECT_EQ(offset, 2);
  EXPECT_EQ(PutCString(buffer.data(), "abc", 0, &offset), 1);
  EXPECT_EQ(offset, 7);
  EXPECT_EQ(buffer, (Bytes{0, 0, 3, 0, 'a', 'b', 'c', 0xAA}));
}

TEST(ClientCodec, PutCStringRefusesTextLongerThanItsCount) {
  Bytes buffer(0x10002, 0xAA);
  int offset = 0;
  EXPECT_EQ(PutCString(buffer.data(), std::string(0x10000, 'x'), 0, &offset), 0);
  EXPECT_EQ(offset, 0);
  EXPECT_EQ(buffer[0], 0xAA);
  EXPECT_EQ(PutCString(buffer.data(), std::string(0xFFFF, 'x'), 0, &offset), 1);
  EXPECT_EQ(offset, 0x10001);
  EXPECT_EQ(buffer[0], 0xFF);
  EXPECT_EQ(buffer[1], 0xFF);
}

struct GetCase {
  const char* name;
  Bytes record;
  int offset;
  int expectedResult;
  int expectedOffset;
  std::uint32_t expectedValue;
};

class GetUInt32Table : public ::testing::TestWithParam<GetCase> {};

TEST_P(GetUInt32Table, ChecksBoundsAndAdvancesOnlyOnSuccess) {
  const GetCase& c = GetParam();
  std::uint32_t value = 0x55555555;
  int offset = c.offset;
  EXPECT_EQ(GetUInt32(c.record.data(), &value, static_cast<std::uint16_t>(c.record.size()), &offset),
            c.expectedResult);
  EXPECT_EQ(offset, c.expectedOffset);
  EXPECT_EQ(value, c.expectedValue);
}

INSTANTIATE_TEST_SUITE_P(
    Records, GetUInt32Table,
    ::testing::Values(GetCase{"Fits", {1, 2, 3, 4, 5, 6}, 2, 1, 6, 0x06050403},
                      GetCase{"SixBytesAtThree", {1, 2, 3, 4, 5, 6}, 3, 0, 3, 0x55555555},
                      GetCase{"OffsetPastEnd", {1, 2, 3, 4}, 9, 0, 9, 0x55555555},
                      GetCase{"NegativeOffset", {1, 2, 3, 4}, -1, 0, -1, 0x55555555},
                      GetCase{"Empty", {}, 0, 0, 0, 0x55555555}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClientCodec, GetUInt16ReadsAndStopsAtTheEnd) {
  const Bytes record{0x34, 0x12, 0x01};
  std::uint16_t value = 0;
  int offset = 0;
  EXPECT_EQ(GetUInt16(record.data(), &value, 3, &offset), 1);
  EXPECT_EQ(value, 0x1234);
  EXPECT_EQ(offset, 2);
  EXPECT_EQ(GetUInt16(record.data(), &value, 3, &offset), 0);
  EXPECT_EQ(offset, 2);
}

struct StringCase {
  const char* name;
  Bytes record;
  std::uint16_t length;  // the length the caller passes
  int expectedResult;
  int expectedOffset;
  std::string expectedText;
};

class GetCStringTable : public ::testing::TestWithParam<StringCase> {};

TEST_P(GetCStringTable, ReadsCountedText) {
  const StringCase& c = GetParam();
  std::string text = "unchanged";
  int offset = 0;
  EXPECT_EQ(GetCString(c.record.data(), text, c.length, &offset), c.expectedResult);
  EXPECT_EQ(offset, c.expectedOffset);
  EXPECT_EQ(text, c.expectedText);
}

INSTANTIATE_TEST_SUITE_P(
    Records, GetCStringTable,
    ::testing::Values(
        StringCase{"Plain", {3, 0, 'a', 'b', 'c'}, 5, 1, 5, "abc"},
        StringCase{"Empty", {0, 0}, 2, 1, 2, ""},
        StringCase{"CountRunsPastLength", {10, 0, 1, 2, 3, 4, 5, 6, 7, 8}, 10, 0, 0, "unchanged"},
        StringCase{"NoRoomForCount", {1}, 1, 0, 0, "unchanged"},
        StringCase{"ZeroLength", {0, 0}, 0, 0, 0, "unchanged"},
        StringCase{"EmbeddedNulEndsText", {4, 0, 'a', 0, 'b', 'c'}, 6, 1, 6, "a"},
        StringCase{"LengthShorterThanBuffer", {3, 0, 'a', 'b', 'c'}, 4, 0, 0, "unchanged"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClientCodec, GetCStringRefusesNullArguments) {
  const Bytes record{0, 0};
  std::string text;
  int offset = 0;
  EXPECT_EQ(GetCString(nullptr, text, 2, &offset), 0);
  EXPECT_EQ(GetCString(record.data(), text, 2, nullptr), 0);
}

TEST(ClientCodec, PackLoginRequestMatchesTheLoginBlock) {
  Bytes block;
  EXPECT_EQ(PackLoginRequest("admin", "QZabcdefghijk", block), 22);
  Bytes expected{5, 0, 'a', 'd', 'm', 'i', 'n', 13, 0};
  for (char c : std::string("QZabcdefghijk")) expected.push_back(static_cast<std::uint8_t>(c));
  EXPECT_EQ(block, expected);
  EXPECT_EQ(PackLoginRequest("admin", std::string(0x10000, 'x'), block), -1);
  EXPECT_TRUE(block.empty());
}

TEST(ClientCodec, RecordPackedWithPutsReadsBackWithGets) {
  Bytes buffer(2 + 4 + 2 + 5);
  int offset = 0;
  PutUInt16(buffer.data(), 0x1005, 0, &offset);
  PutUInt32(buffer.data(), 77, 0, &offset);
  PutCString(buffer.data(), "pc7;x", 0, &offset);
  ASSERT_EQ(offset, static_cast<int>(buffer.size()));
  std::uint16_t code = 0;
  std::uint32_t id = 0;
  std::string names;
  offset = 0;
  const auto length = static_cast<std::uint16_t>(buffer.size());
  EXPECT_EQ(GetUInt16(buffer.data(), &code, length, &offset), 1);
  EXPECT_EQ(GetUInt32(buffer.data(), &id, length, &offset), 1);
  EXPECT_EQ(GetCString(buffer.data(), names, length, &offset), 1);
  EXPECT_EQ(code, 0x1005);
  EXPECT_EQ(id, 77u);
  EXPECT_EQ(names, "pc7;x");
}

}  // namespace
}  // namespace quorix::client

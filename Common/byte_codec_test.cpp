#include "Common/byte_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorix {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ByteCodec, WriterProducesLittleEndianPackedFields) {
  ByteWriter w;
  w.writeU8(0x7F);
  w.writeU16(0x1234);
  w.writeU32(0x12345678);
  ASSERT_TRUE(w.writeString16("abc"));
  ASSERT_TRUE(w.writeString16(""));
  w.writeString32("xy");
  EXPECT_EQ(w.bytes(), (Bytes{0x7F, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 3, 0, 'a', 'b', 'c', 0, 0,
                              2, 0, 0, 0, 'x', 'y'}));
}

TEST(ByteCodec, WriterRefusesStringThatWouldWrapItsCount) {
  ByteWriter w;
  EXPECT_FALSE(w.writeString16(std::string(0x10000, 'a')));
  EXPECT_EQ(w.size(), 0u);
  EXPECT_TRUE(w.writeString16(std::string(0xFFFF, 'a')));
  EXPECT_EQ(w.size(), 0x10001u);
}

TEST(ByteCodec, RoundTripOfEveryFieldKind) {
  ByteWriter w;
  w.writeU8(1);
  w.writeU16(0xBEEF);
  w.writeU32(0xDEADBEEF);
  w.writeFloat(1.5f);
  ASSERT_TRUE(w.writeString16("hello"));
  w.writeString32("a;b;c");
  ByteReader r(w.bytes());
  std::uint8_t u8 = 0;
  std::uint16_t u16 = 0;
  std::uint32_t u32 = 0;
  float f = 0;
  std::string s, l;
  ASSERT_EQ(r.readU8(u8), DecodeError::None);
  ASSERT_EQ(r.readU16(u16), DecodeError::None);
  ASSERT_EQ(r.readU32(u32), DecodeError::None);
  ASSERT_EQ(r.readFloat(f), DecodeError::None);
  ASSERT_EQ(r.readString16(s), DecodeError::None);
  ASSERT_EQ(r.readString32(l, 100), DecodeError::None);
  EXPECT_EQ(u8, 1);
  EXPECT_EQ(u16, 0xBEEF);
  EXPECT_EQ(u32, 0xDEADBEEFu);
  EXPECT_EQ(f, 1.5f);
  EXPECT_EQ(s, "hello");
  EXPECT_EQ(l, "a;b;c");
  EXPECT_TRUE(r.atEnd());
}

TEST(ByteCodec, StringViewPointsIntoTheInput) {
  const Bytes input{3, 0, 'a', 'b', 'c', 0, 0};
  ByteReader r(input);
  std::string_view first, second;
  ASSERT_EQ(r.readString16View(first), DecodeError::None);
  ASSERT_EQ(r.readString16View(second), DecodeError::None);
  EXPECT_EQ(first, "abc");
  EXPECT_EQ(static_cast<const void*>(first.data()), static_cast<const void*>(input.data() + 2));
  EXPECT_TRUE(second.empty());
  EXPECT_TRUE(r.atEnd());
}

struct MalformedCase {
  const char* name;
  Bytes input;
  int field;  // 0 u16, 1 u32, 2 string16 (cap 8), 3 string32 (cap 8), 4 string16 view (cap 8)
  DecodeError expected;
};

class MalformedInput : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedInput, FailsWithoutMovingThePosition) {
  const MalformedCase& c = GetParam();
  ByteReader r(c.input);
  std::uint16_t u16 = 0;
  std::uint32_t u32 = 0;
  std::string s;
  std::string_view view;
  DecodeError e = DecodeError::None;
  switch (c.field) {
    case 0: e = r.readU16(u16); break;
    case 1: e = r.readU32(u32); break;
    case 2: e = r.readString16(s, 8); break;
    case 4: e = r.readString16View(view, 8); break;
    default: e = r.readString32(s, 8); break;
  }
  EXPECT_EQ(e, c.expected);
  EXPECT_EQ(r.position(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MalformedInput,
    ::testing::Values(MalformedCase{"EmptyU16", {}, 0, DecodeError::ShortInput},
                      MalformedCase{"OneByteU16", {1}, 0, DecodeError::ShortInput},
                      MalformedCase{"ThreeByteU32", {1, 2, 3}, 1, DecodeError::ShortInput},
                      MalformedCase{"StringCountPastEnd", {5, 0, 'a', 'b', 'c', 'd'}, 2, DecodeError::ShortInput},
                      MalformedCase{"StringOverCap", {9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 2, DecodeError::OverCap},
                      MalformedCase{"StringHalfCount", {5}, 2, DecodeError::ShortInput},
                      MalformedCase{"LongListOverCap", {0xFF, 0xFF, 0xFF, 0xFF}, 3, DecodeError::OverCap},
                      MalformedCase{"LongListPastEnd", {3, 0, 0, 0, 'a'}, 3, DecodeError::ShortInput},
                      MalformedCase{"ViewCountPastEnd", {5, 0, 'a', 'b', 'c', 'd'}, 4, DecodeError::ShortInput},
                      MalformedCase{"ViewOverCap", {9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 4, DecodeError::OverCap},
                      MalformedCase{"ViewHalfCount", {5}, 4, DecodeError::ShortInput}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ServerRecordCodec, PutsAndGetsAtRunningOffset) {
  std::uint8_t buffer[16] = {};
  std::uint32_t offset = 3;
  PackU32(buffer, 0x12345678, 0, &offset);
  EXPECT_EQ(offset, 7u);
  EXPECT_EQ(buffer[3], 0x78);
  EXPECT_EQ(buffer[6], 0x12);

  offset = 0;
  ASSERT_EQ(PackString(buffer, "", 0, &offset), 1);
  EXPECT_EQ(offset, 2u);
  std::string text = "x";
  std::uint32_t readOffset = 0;
  EXPECT_EQ(UnpackString(buffer, &text, 2, &readOffset), 1);
  EXPECT_EQ(text, "");

  std::uint16_t value = 0;
  readOffset = 9;
  EXPECT_EQ(UnpackU16(buffer, &value, 10, &readOffset), 0);
  EXPECT_EQ(readOffset, 9u);

  // A NUL ends the text, as PackString writes one; the whole count is passed.
  const std::uint8_t withNul[] = {4, 0, 'a', 0, 'b', 'c', 9};
  readOffset = 0;
  EXPECT_EQ(UnpackString(withNul, &text, sizeof withNul, &readOffset), 1);
  EXPECT_EQ(text, "a");
  EXPECT_EQ(readOffset, 6u);

  const std::uint8_t shortString[] = {5, 0, 'a', 'b', 'c', 'd'};
  readOffset = 0;
  EXPECT_EQ(UnpackString(shortString, &text, sizeof shortString, &readOffset), 0);
  EXPECT_EQ(readOffset, 0u);

  std::vector<std::uint8_t> block{1};
  readOffset = 6;
  EXPECT_EQ(UnpackBytes(shortString, &block, sizeof shortString, 0, &readOffset), 1);
  EXPECT_TRUE(block.empty());
}

TEST(ServerRecordCodec, PackStringRefusesTextThatWouldWrapTheCount) {
  std::string huge(0x10000, 'z');
  std::vector<std::uint8_t> buffer(huge.size() + 3);
  std::uint32_t offset = 0;
  EXPECT_EQ(PackString(buffer.data(), huge.c_str(), 0, &offset), 0);
  EXPECT_EQ(offset, 0u);
}

TEST(ServerRecordCodec, NarrowAndWideNamesRoundTrip) {
  EXPECT_EQ(NarrowToWide("1234"), (std::u16string{u'1', u'2', u'3', u'4'}));
  EXPECT_EQ(WideToNarrow(NarrowToWide("1234")), "1234");
}

TEST(PathElement, RefusesSeparatorsDotsAndNul) {
  EXPECT_TRUE(isSafePathElement("pc-01"));
  for (const std::string& bad : std::vector<std::string>{"", ".", "..", "a/b", "a\\b", "../x", std::string("a\0b", 3)}) {
    EXPECT_FALSE(isSafePathElement(bad)) << bad;
  }
}

}  // namespace
}  // namespace quorix

#include "Client/Quorix/inventory/saved_query_record.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace quorix::client {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(SavedQueryRecord, EncodesThreeCountedFieldsAndReadsThemBack) {
  const SavedQueryRecord record{"Q", {1, 0, '*'}, "PC1;"};
  Bytes data;
  ASSERT_EQ(EncodeSavedQueryRecord(record, data), SavedQueryResult::Ok);
  EXPECT_EQ(data, (Bytes{1, 0, 'Q', 3, 0, 1, 0, '*', 4, 0, 'P', 'C', '1', ';'}));
  SavedQueryRecord back;
  ASSERT_EQ(DecodeSavedQueryRecord(data, back), DecodeError::None);
  EXPECT_EQ(back.name, record.name);
  EXPECT_EQ(back.query, record.query);
  EXPECT_EQ(back.result, record.result);
}

struct EncodeCase {
  const char* name;
  std::size_t nameLength;
  std::size_t queryLength;
  std::size_t resultLength;
  SavedQueryResult result;
};
void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }


const EncodeCase kEncodes[] = {
    {"EmptyName", 0, 3, 0, SavedQueryResult::EmptyName},
    {"EmptyResultAllowed", 1, 3, 0, SavedQueryResult::Ok},
    {"LargestRecord", 1, 3, 0xFFFF - 6 - 4, SavedQueryResult::Ok},
    {"OneByteOverTheRecord", 1, 3, 0xFFFF - 6 - 3, SavedQueryResult::TooLong},
    {"NameOverU16", 0x10000, 3, 0, SavedQueryResult::TooLong},
    {"QueryOverU16", 1, 0x10000, 0, SavedQueryResult::TooLong},
};

class EncodeTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeTest, RefusesWhatDoesNotFit) {
  const SavedQueryRecord record{std::string(GetParam().nameLength, 'n'), Bytes(GetParam().queryLength, 'q'),
                                std::string(GetParam().resultLength, 'r')};
  Bytes data{9};
  EXPECT_EQ(EncodeSavedQueryRecord(record, data), GetParam().result);
  if (GetParam().result == SavedQueryResult::Ok) {
    EXPECT_EQ(data.size(), 6 + GetParam().nameLength + GetParam().queryLength + GetParam().resultLength);
  } else {
    EXPECT_TRUE(data.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(SavedQueryRecord, EncodeTest, ::testing::ValuesIn(kEncodes),
                         [](const auto& info) { return std::string(info.param.name); });

struct DecodeCase {
  const char* name;
  Bytes data;
  DecodeError error;
};
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }


const DecodeCase kDecodes[] = {
    {"Empty", {}, DecodeError::ShortInput},
    {"NameLengthCut", {1}, DecodeError::ShortInput},
    {"NameOverruns", {5, 0, 'a'}, DecodeError::ShortInput},
    {"QueryLengthMissing", {1, 0, 'a'}, DecodeError::ShortInput},
    {"QueryOverruns", {1, 0, 'a', 0xFF, 0xFF, 1}, DecodeError::ShortInput},
    {"ResultMissing", {1, 0, 'a', 0, 0}, DecodeError::ShortInput},
    {"ResultOverruns", {1, 0, 'a', 0, 0, 2, 0, 'x'}, DecodeError::ShortInput},
    {"AllEmptyFieldsRead", {0, 0, 0, 0, 0, 0}, DecodeError::None},
    {"TrailingBytesIgnored", {1, 0, 'a', 0, 0, 0, 0, 7, 7}, DecodeError::None},
};

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, ChecksEveryFieldAgainstWhatRemains) {
  SavedQueryRecord out{"kept", {1}, "kept"};
  EXPECT_EQ(DecodeSavedQueryRecord(GetParam().data, out), GetParam().error);
  if (GetParam().error != DecodeError::None) {
    EXPECT_EQ(out.name, "kept");
  }
}

INSTANTIATE_TEST_SUITE_P(SavedQueryRecord, DecodeTest, ::testing::ValuesIn(kDecodes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorix::client

#include "Client/Quorix/inventory/keyed_record_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Client/Quorix/settings/client_log.h"
#include "Platform/testing/temp_folder.h"
#include "Platform/files/file_io.h"
#include "Platform/files/folder_list.h"

namespace quorix::client {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr const char* kName = "QueryData";

Bytes record(std::uint8_t state, std::uint16_t id, const Bytes& data, std::uint32_t length) {
  Bytes out{state, static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8),
            static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
            static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 24)};
  out.insert(out.end(), data.begin(), data.end());
  return out;
}
Bytes record(std::uint8_t state, std::uint16_t id, const Bytes& data) {
  return record(state, id, data, static_cast<std::uint32_t>(data.size()));
}
Bytes join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
Bytes filled(std::size_t n, std::uint8_t first) {
  Bytes out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(first + i);
  return out;
}

class KeyedRecordFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    RememberWorkingDirectory(dir_.path());
  }
  void TearDown() override { RememberWorkingDirectory(""); }

  std::string path() const { return dir_.path() + "/" + kName; }
  Bytes file() const {
    Bytes out;
    EXPECT_TRUE(platform::readWholeFile(path(), 1 << 20, out).ok());
    return out;
  }
  void put(const Bytes& bytes) const { ASSERT_TRUE(platform::replaceFileAtomically(path(), bytes).ok()); }
  int write(std::uint16_t id, const Bytes& data) const {
    return RecordFileWrite(kName, id, data.data(), static_cast<std::uint32_t>(data.size()));
  }

  quorix::testing::TempFolder dir_{"qx_records"};
};

TEST_F(KeyedRecordFile, RewritesInPlaceSplitsOrMovesToTheEnd) {
  const Bytes ten = filled(10, 0x10);
  ASSERT_EQ(write(3, ten), 0);
  EXPECT_EQ(file(), record(0, 3, ten));  // 17 bytes: 00 03 00 0A 00 00 00 and the data

  const Bytes other = filled(10, 0x40);
  ASSERT_EQ(write(3, other), 0);
  EXPECT_EQ(file(), record(0, 3, other));

  // Shrinking by 8: in place, and the rest becomes a free record whose id
  // bytes are the old data bytes that were there.
  const Bytes two{0xA1, 0xA2};
  ASSERT_EQ(write(3, two), 0);
  EXPECT_EQ(file(), join({record(0, 3, two), Bytes{1, 0x43, 0x44, 1, 0, 0, 0, 0x49}}));

  std::uint16_t count = 9;
  EXPECT_EQ(RecordFileCount(kName, &count), 1);
  EXPECT_EQ(count, 1);
}

struct ShrinkCase {
  const char* label;
  std::size_t oldLength;
  std::size_t newLength;
  bool inPlace;
};

const ShrinkCase kShrinks[] = {
    {"byFive", 10, 5, false},
    {"bySix", 10, 4, false},
    {"bySevenLeavesEmptyFreeRecord", 10, 3, true},
    {"toNothing", 10, 0, true},
    {"emptyGrows", 0, 4, false},
};

class RecordShrinkTest : public KeyedRecordFile, public ::testing::WithParamInterface<ShrinkCase> {};

TEST_P(RecordShrinkTest, KeepsOneLiveRecordWithTheNewData) {
  const ShrinkCase& c = GetParam();
  ASSERT_EQ(write(3, filled(c.oldLength, 0x10)), 0);
  const Bytes next = filled(c.newLength, 0x80);
  ASSERT_EQ(write(3, next), 0);
  const std::size_t oldSize = 7 + c.oldLength;
  EXPECT_EQ(file().size(), c.inPlace ? oldSize : oldSize + 7 + c.newLength);
  if (!c.inPlace) {
    EXPECT_EQ(file()[0], kRecordFree);
  }

  std::uint16_t count = 0;
  EXPECT_EQ(RecordFileCount(kName, &count), 1);
  EXPECT_EQ(count, 1);
  Bytes data;
  std::uint32_t length = 99;
  std::uint16_t id = 0;
  EXPECT_EQ(RecordFileReadAt(kName, 0, &data, &length, &id), 1);
  EXPECT_EQ(data, next);
  EXPECT_EQ(length, c.newLength);
  EXPECT_EQ(id, 3);
  EXPECT_EQ(RecordFileReadAt(kName, 1, &data, &length, &id), 0);
  EXPECT_TRUE(data.empty());
  EXPECT_EQ(length, 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, RecordShrinkTest, ::testing::ValuesIn(kShrinks),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(KeyedRecordFile, GrowingMovesToTheEndAndOthersStayInOrder) {
  ASSERT_EQ(write(1, {1}), 0);
  ASSERT_EQ(write(2, {2, 2}), 0);
  ASSERT_EQ(write(1, {7, 7, 7}), 0);
  EXPECT_EQ(file(), join({record(1, 1, {1}), record(0, 2, {2, 2}), record(0, 1, {7, 7, 7})}));
  Bytes data;
  std::uint32_t length = 0;
  std::uint16_t id = 0;
  ASSERT_EQ(RecordFileReadAt(kName, 0, &data, &length, &id), 1);
  EXPECT_EQ(id, 2);
  ASSERT_EQ(RecordFileReadAt(kName, 1, &data, &length, &id), 1);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(data, (Bytes{7, 7, 7}));
}

struct NextIdCase {
  const char* label;
  Bytes contents;
  bool missing;
  int result;
  std::uint16_t next;
};

const NextIdCase kNextIds[] = {
    {"missingFile", {}, true, 1, 0},
    {"emptyFile", {}, false, 1, 0},
    {"onlyFree", record(1, 40, {1, 2}), false, 1, 1},
    {"liveTwoAndFiveFreeNine", join({record(0, 2, {}), record(1, 9, {0}), record(0, 5, {1, 2})}), false, 1, 6},
    {"idsCompareUnsigned", join({record(0, 0x8000, {}), record(0, 3, {})}), false, 1, 0x8001},
    {"highestIdTaken", record(0, 0xFFFF, {}), false, 0, 0},
    {"damaged", join({record(0, 2, {}), Bytes{0, 9}}), false, 0, 0},
};

class RecordNextIdTest : public KeyedRecordFile, public ::testing::WithParamInterface<NextIdCase> {};

TEST_P(RecordNextIdTest, IsHighestLiveIdPlusOne) {
  const NextIdCase& c = GetParam();
  if (!c.missing) put(c.contents);
  std::uint16_t next = 77;
  EXPECT_EQ(RecordFileNextId(kName, &next), c.result);
  EXPECT_EQ(next, c.next);
}

INSTANTIATE_TEST_SUITE_P(Records, RecordNextIdTest, ::testing::ValuesIn(kNextIds),
                         [](const auto& info) { return std::string(info.param.label); });

struct DamagedCase {
  const char* label;
  Bytes contents;
  std::uint16_t liveBefore;
};

const DamagedCase kDamaged[] = {
    {"loneStateByte", join({record(0, 1, {5}), Bytes{0}}), 1},
    {"cutInsideHead", join({record(0, 1, {5}), Bytes{0, 2, 0, 3}}), 1},
    {"cutInsideData", join({record(0, 1, {5}), record(0, 2, {1, 2, 3}, 9)}), 1},
    {"lengthNearFourGigabytes", join({record(1, 1, {}), record(0, 2, {1}, 0xFFFFFFFF)}), 0},
    {"lengthOneMoreThanLeft", record(0, 2, {1, 2}, 3), 0},
};

class RecordDamagedFileTest : public KeyedRecordFile, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(RecordDamagedFileTest, IsReportedAndNeverWritten) {
  const DamagedCase& c = GetParam();
  const Bytes& contents = c.contents;
  put(contents);

  std::uint16_t count = 77;
  EXPECT_EQ(RecordFileCount(kName, &count), 0);
  EXPECT_EQ(count, c.liveBefore);
  std::uint16_t next = 77;
  EXPECT_EQ(RecordFileNextId(kName, &next), 0);
  Bytes data{9};
  std::uint32_t length = 9;
  std::uint16_t id = 0;
  EXPECT_EQ(RecordFileReadAt(kName, 0, &data, &length, &id), 0);
  EXPECT_TRUE(data.empty());
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(write(1, {4, 4}), -1);
  EXPECT_EQ(write(50, {4}), -1);
  EXPECT_EQ(file(), contents);
}

INSTANTIATE_TEST_SUITE_P(Records, RecordDamagedFileTest, ::testing::ValuesIn(kDamaged),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(KeyedRecordFile, MissingFileCountsNothingAndReadsNothing) {
  std::uint16_t count = 5;
  EXPECT_EQ(RecordFileCount(kName, &count), 1);
  EXPECT_EQ(count, 0);
  Bytes data;
  std::uint32_t length = 0;
  std::uint16_t id = 0;
  EXPECT_EQ(RecordFileReadAt(kName, 0, &data, &length, &id), 0);
  EXPECT_FALSE(std::filesystem::exists(path()));
}

TEST_F(KeyedRecordFile, RefusesNullArgumentsAndEmptyNames) {
  ASSERT_EQ(write(1, {1}), 0);
  EXPECT_EQ(RecordFileNextId(kName, nullptr), 0);
  EXPECT_EQ(RecordFileCount(kName, nullptr), 0);
  std::uint16_t value = 0;
  EXPECT_EQ(RecordFileNextId("", &value), 0);
  EXPECT_EQ(RecordFileCount("", &value), 0);
  EXPECT_EQ(RecordFileWrite("", 1, "x", 1), -1);
  EXPECT_EQ(RecordFileWrite(kName, 2, nullptr, 3), -1);
  EXPECT_EQ(RecordFileWrite(kName, 2, nullptr, 0), 0);
  Bytes data;
  std::uint32_t length = 0;
  std::uint16_t id = 0;
  EXPECT_EQ(RecordFileReadAt(kName, 0, nullptr, &length, &id), 0);
  EXPECT_EQ(RecordFileReadAt(kName, 0, &data, nullptr, &id), 0);
  EXPECT_EQ(RecordFileReadAt(kName, 0, &data, &length, nullptr), 0);
  EXPECT_EQ(file(), join({record(0, 1, {1}), record(0, 2, {})}));
}

TEST_F(KeyedRecordFile, AnUnreadableFileIsNeitherReplacedNorRecreated) {
  // A folder in the file's place cannot be read; creating a fresh file over
  // it would lose whatever is there.
  ASSERT_TRUE(platform::makeFolder(path(), 0755).ok());
  EXPECT_EQ(write(1, {1}), -1);
  EXPECT_TRUE(std::filesystem::is_directory(path()));
  std::uint16_t count = 0;
  EXPECT_EQ(RecordFileCount(kName, &count), 0);
}

TEST_F(KeyedRecordFile, RefusesARecordThatWouldPassTheFileCap) {
  EXPECT_EQ(RecordFileWrite(kName, 1, "x", static_cast<std::uint32_t>(kMaxRecordFileBytes)), -1);
  EXPECT_FALSE(std::filesystem::exists(path()));
}

TEST_F(KeyedRecordFile, LeavesNoTemporaryFileBehind) {
  ASSERT_EQ(write(1, {1, 2, 3}), 0);
  ASSERT_EQ(write(1, {4}), 0);
  std::vector<std::string> entries;
  ASSERT_TRUE(platform::listFolderNames(dir_.path(), entries).ok());
  EXPECT_EQ(entries.size(), 1u);
}

}  // namespace
}  // namespace quorix::client

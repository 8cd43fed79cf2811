#include <gtest/gtest.h>

#include <string>

#include "collectors.h"
#include "system_facts.h"
#include "testing/fixture_tree.h"
#include "testing/case_names.h"

namespace quorix::hardware {
namespace {

using testing::PrintTo;

using testing::FixtureTree;

struct RoundingCase {
  const char* name;
  float megabytes;
  float expected;
};

class MemoryRoundingTest : public ::testing::TestWithParam<RoundingCase> {};

TEST_P(MemoryRoundingTest, RoundsUpToPowerOfTwo) {
  EXPECT_EQ(roundMemoryMB(GetParam().megabytes), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, MemoryRoundingTest,
    ::testing::Values(RoundingCase{"JustBelow512", 511.6f, 512.0f},
                      RoundingCase{"Exactly512", 512.0f, 512.0f},
                      RoundingCase{"Between512And1024", 640.0f, 1024.0f},
                      RoundingCase{"JustBelow1024", 1023.6f, 1024.0f},
                      RoundingCase{"Exactly256", 256.0f, 256.0f},
                      RoundingCase{"HalfMegabyte", 0.5f, 0.5f},
                      RoundingCase{"ExactlyOne", 1.0f, 1.0f},
                      RoundingCase{"OneAndAHalf", 1.5f, 2.0f},
                      RoundingCase{"Zero", 0.0f, 0.0f},
                      RoundingCase{"SixteenGigabyteMachine", 15921.4f, 16384.0f}),
    [](const auto& info) { return std::string(info.param.name); });

struct MeminfoCase {
  const char* name;
  const char* meminfo;  // null: no file
  float expected;       // after rounding
};

class MeminfoTest : public ::testing::TestWithParam<MeminfoCase> {};

TEST_P(MeminfoTest, ReadsMemTotal) {
  FixtureTree tree;
  if (GetParam().meminfo != nullptr) tree.write("/proc/meminfo", GetParam().meminfo);
  float memory = -1.0f;
  collectMemoryDetails(tree.root(), &memory);
  EXPECT_EQ(memory, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, MeminfoTest,
    ::testing::Values(
        MeminfoCase{"Usual", "MemTotal:       16303568 kB\nMemFree:         1234 kB\n", 16384.0f},
        MeminfoCase{"NotFirstLine", "MemFree: 1 kB\nMemTotal: 523264 kB\n", 512.0f},
        MeminfoCase{"ExactPowerOfTwo", "MemTotal: 1048576 kB\n", 1024.0f},
        MeminfoCase{"NoUnit", "MemTotal: 2097152\n", 2048.0f},
        MeminfoCase{"TabsAndCarriageReturn", "MemTotal:\t\t786432 kB\r\n", 1024.0f},
        MeminfoCase{"FirstOfTwo", "MemTotal: 262144 kB\nMemTotal: 1048576 kB\n", 256.0f},
        MeminfoCase{"Missing", "MemFree: 1234 kB\n", 0.0f},
        MeminfoCase{"NotANumber", "MemTotal: lots kB\n", 0.0f},
        MeminfoCase{"UnknownUnit", "MemTotal: 12 parsecs\n", 0.0f},
        MeminfoCase{"Empty", "", 0.0f},
        MeminfoCase{"NoFile", nullptr, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorix::hardware

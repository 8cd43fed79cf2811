#include "Platform/desktop/keyboard_locks.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Platform/files/file_io.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::platform {
namespace {

struct Led {
  std::string name;
  std::string brightness;  // empty: no brightness file
};

struct LocksCase {
  const char* what;
  std::vector<Led> leds;
  KeyboardLocks expected;
};

class KeyboardLocksTest : public ::testing::TestWithParam<LocksCase> {};

TEST_P(KeyboardLocksTest, ReadsTheLitLockLeds) {
  const testing::TempFolder folder("qxlocks");
  for (const Led& led : GetParam().leds) {
    ASSERT_TRUE(makeFolder(folder / led.name).ok());
    if (!led.brightness.empty()) {
      ASSERT_TRUE(folder.writeFile(led.name + "/brightness",
                                   std::vector<std::uint8_t>(led.brightness.begin(), led.brightness.end())));
    }
  }
  EXPECT_EQ(readKeyboardLocks(folder.path()), GetParam().expected) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Leds, KeyboardLocksTest,
    ::testing::Values(
        LocksCase{"no LEDs at all", {}, {}},
        LocksCase{"all lit", {{"input3::capslock", "1\n"}, {"input3::numlock", "1\n"}, {"input3::scrolllock", "255\n"}},
                  {true, true, true}},
        LocksCase{"all dark", {{"input3::capslock", "0\n"}, {"input3::numlock", "0\n"}, {"input3::scrolllock", "0\n"}},
                  {}},
        LocksCase{"one of two keyboards lit",
                  {{"input3::numlock", "0\n"}, {"input7::numlock", "1\n"}},
                  {false, true, false}},
        LocksCase{"other LEDs and unreadable ones ignored",
                  {{"phy0-led", "1\n"}, {"input3::capslock", ""}, {"input3::kana", "1\n"}, {"input3::scrolllock", "x"}},
                  {}}),
    [](const ::testing::TestParamInfo<LocksCase>& info) { return "Case" + std::to_string(info.index); });

TEST(KeyboardLocks, AMissingFolderMeansEveryLockOff) {
  EXPECT_EQ(readKeyboardLocks("/nonexistent-qx-leds"), KeyboardLocks{});
}

}  // namespace
}  // namespace quorix::platform

// The library's boxes in a program that offers its own: this test exports
// the host's message-box entry and records every box it is given, while the
// library runs with no history component registered.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "Client/history/chronivo.h"
#include "Platform/desktop/host_message_boxes.h"
#include "Platform/testing/recorded_message_boxes.h"
#include "Platform/testing/temp_folder.h"

namespace {

::quorix::testing::RecordedMessageBoxes gBoxes;

}  // namespace

extern "C" int QuorixHostMessageBox(const char* text, const char* caption, int buttons, int icon, int options) {
  return quorix::platform::answerHostMessageBox(gBoxes, text, caption, buttons, icon, options);
}

namespace quorix::history {
namespace {

TEST(ChronivoBoxes, AComponentThatCannotBeCreatedIsReportedInTheProgramsBoxes) {
  ASSERT_NE(platform::findHostMessageBoxEntry(), nullptr) << "the test program exports its entry";
  ::quorix::testing::TempFolder folder;
  ::setenv("QUORIX_SYSTEM_DIR", (folder / "sys").c_str(), 1);
  ::setenv("QUORIX_DATA_ROOT", (folder / "data").c_str(), 1);
  char sentinel[1] = {'s'};
  char* texts[4] = {sentinel, sentinel, sentinel, sentinel};

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(GetTodayChronivo(&texts[0], &texts[1], &texts[2], &texts[3], CHRONIVO_PORT, CHRONIVO_DATABASE,
                             CHRONIVO_USER, CHRONIVO_PASSWORD),
            0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "nothing goes to the headless presenter";
  ::unsetenv("QUORIX_SYSTEM_DIR");
  ::unsetenv("QUORIX_DATA_ROOT");

  for (char* t : texts) EXPECT_EQ(t, sentinel);
  // The server listing fails, then the query on the fixed server: one box each.
  const std::vector<::quorix::testing::RecordedBox> boxes = gBoxes.boxes();
  ASSERT_EQ(boxes.size(), 2u);
  for (const ::quorix::testing::RecordedBox& box : boxes) {
    EXPECT_EQ(box.text, "The component is not registered.");
    EXPECT_EQ(box.caption, "Chronivo");
    EXPECT_EQ(box.style.buttons, platform::MessageBoxButtons::Ok);
    EXPECT_EQ(box.style.icon, platform::MessageBoxIcon::Warning);
  }
}

}  // namespace
}  // namespace quorix::history

// The host's message boxes in a program that offers none (this test
// exports no entry), and the program's side of the entry.
#include "Platform/desktop/host_message_boxes.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/testing/recorded_message_boxes.h"

namespace quorix::platform {
namespace {

TEST(HostMessageBoxes, WithoutAnEntryTheBoxGoesToStandardErrorWithItsDefaultAnswer) {
  EXPECT_EQ(findHostMessageBoxEntry(), nullptr);
  MessageBoxStyle yesNo;
  yesNo.buttons = MessageBoxButtons::YesNo;
  yesNo.secondButtonIsDefault = true;
  ::testing::internal::CaptureStderr();
  const MessageBoxAnswer answer = HostMessageBoxes().show("Delete it?", "Chronivo", yesNo);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Chronivo: Delete it?\n");
  EXPECT_EQ(answer, MessageBoxAnswer::No);
}

struct EntryCase {
  const char* name;
  int buttons, icon, options;
  MessageBoxButtons wantButtons;
  MessageBoxIcon wantIcon;
  bool wantSecondDefault, wantSystemModal;
};

const EntryCase kEntryCases[] = {
    {"PlainOk", 0, 0, 0, MessageBoxButtons::Ok, MessageBoxIcon::None, false, false},
    {"YesNoQuestionSecondDefault", 1, 3, kHostBoxSecondButtonIsDefault, MessageBoxButtons::YesNo,
     MessageBoxIcon::Question, true, false},
    {"OkCancelWarningSystemModal", 2, 4, kHostBoxSystemModal, MessageBoxButtons::OkCancel, MessageBoxIcon::Warning,
     false, true},
    {"StopWithBothOptions", 0, 1, 3, MessageBoxButtons::Ok, MessageBoxIcon::Stop, true, true},
    {"UnknownButtonsAndIconAreTheDefaults", 7, -2, 0, MessageBoxButtons::Ok, MessageBoxIcon::None, false, false},
};

class AnswerHostMessageBox : public ::testing::TestWithParam<EntryCase> {};

TEST_P(AnswerHostMessageBox, ReadsTheStyle) {
  const EntryCase& c = GetParam();
  ::quorix::testing::RecordedMessageBoxes boxes;
  boxes.answerWith(MessageBoxAnswer::Cancel);
  EXPECT_EQ(answerHostMessageBox(boxes, "text", "caption", c.buttons, c.icon, c.options),
            static_cast<int>(MessageBoxAnswer::Cancel));
  ASSERT_EQ(boxes.boxes().size(), 1u);
  const ::quorix::testing::RecordedBox box = boxes.boxes().front();
  EXPECT_EQ(box.text, "text");
  EXPECT_EQ(box.caption, "caption");
  EXPECT_EQ(box.style.buttons, c.wantButtons);
  EXPECT_EQ(box.style.icon, c.wantIcon);
  EXPECT_EQ(box.style.secondButtonIsDefault, c.wantSecondDefault);
  EXPECT_EQ(box.style.systemModal, c.wantSystemModal);
}

INSTANTIATE_TEST_SUITE_P(Styles, AnswerHostMessageBox, ::testing::ValuesIn(kEntryCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AnswerHostMessageBoxFailures, NullTextsAreEmptyAndAFailingBoxGivesItsDefault) {
  ::quorix::testing::RecordedMessageBoxes boxes;
  EXPECT_EQ(answerHostMessageBox(boxes, nullptr, nullptr, 0, 0, 0), static_cast<int>(MessageBoxAnswer::Ok));
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes().front().text, "");
  EXPECT_EQ(boxes.boxes().front().caption, "");
  boxes.failEveryBox();
  EXPECT_EQ(answerHostMessageBox(boxes, "t", "c", 2, 0, kHostBoxSecondButtonIsDefault),
            static_cast<int>(MessageBoxAnswer::Cancel));
}

}  // namespace
}  // namespace quorix::platform

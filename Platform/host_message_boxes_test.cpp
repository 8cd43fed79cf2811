// The host's message boxes in a program that offers none (this test
// exports no entry), and the program's side of the entry.
#include "Platform/host_message_boxes.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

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

class RecordingBoxes final : public MessageBoxPresenter {
 public:
  MessageBoxAnswer show(std::string_view text, std::string_view caption, const MessageBoxStyle& style) override {
    if (fail) throw std::runtime_error("no window");
    this->text = text;
    this->caption = caption;
    this->style = style;
    return answer;
  }
  bool fail = false;
  MessageBoxAnswer answer = MessageBoxAnswer::Ok;
  std::string text, caption;
  MessageBoxStyle style;
};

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
  RecordingBoxes boxes;
  boxes.answer = MessageBoxAnswer::Cancel;
  EXPECT_EQ(answerHostMessageBox(boxes, "text", "caption", c.buttons, c.icon, c.options),
            static_cast<int>(MessageBoxAnswer::Cancel));
  EXPECT_EQ(boxes.text, "text");
  EXPECT_EQ(boxes.caption, "caption");
  EXPECT_EQ(boxes.style.buttons, c.wantButtons);
  EXPECT_EQ(boxes.style.icon, c.wantIcon);
  EXPECT_EQ(boxes.style.secondButtonIsDefault, c.wantSecondDefault);
  EXPECT_EQ(boxes.style.systemModal, c.wantSystemModal);
}

INSTANTIATE_TEST_SUITE_P(Styles, AnswerHostMessageBox, ::testing::ValuesIn(kEntryCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AnswerHostMessageBoxFailures, NullTextsAreEmptyAndAFailingBoxGivesItsDefault) {
  RecordingBoxes boxes;
  EXPECT_EQ(answerHostMessageBox(boxes, nullptr, nullptr, 0, 0, 0), static_cast<int>(MessageBoxAnswer::Ok));
  EXPECT_EQ(boxes.text, "");
  EXPECT_EQ(boxes.caption, "");
  boxes.fail = true;
  EXPECT_EQ(answerHostMessageBox(boxes, "t", "c", 2, 0, kHostBoxSecondButtonIsDefault),
            static_cast<int>(MessageBoxAnswer::Cancel));
}

}  // namespace
}  // namespace quorix::platform

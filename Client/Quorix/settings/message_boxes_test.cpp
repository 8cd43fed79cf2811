#include "Client/Quorix/settings/message_boxes.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorix::client {
namespace {

// Answers each box by showing, from inside it, the boxes a repeating timer
// would raise while the first is still open.
class NestingBoxes : public platform::MessageBoxPresenter {
 public:
  MessageBoxAnswer show(std::string_view text, std::string_view, const platform::MessageBoxStyle&) override {
    texts.emplace_back(text);
    if (depth++ == 0) {
      for (int i = 0; i < 3; ++i) showMessage(current);
      BoxRequest other = current;
      other.kind = "other";
      other.text = "other kind";
      showMessage(other);
    }
    --depth;
    return MessageBoxAnswer::No;
  }
  BoxRequest current;
  std::vector<std::string> texts;
  int depth = 0;
};

TEST(MessageBoxes, OneBoxPerKindUntilItIsDismissed) {
  NestingBoxes boxes;
  setMessageBoxPresenter(&boxes);
  boxes.current.text = "Unable to read reminders";
  boxes.current.kind = "reminders";
  EXPECT_EQ(showMessage(boxes.current), MessageBoxAnswer::No);
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Unable to read reminders", "other kind"}));
  // Dismissed: the next one shows again.
  showMessage(boxes.current);
  EXPECT_EQ(boxes.texts.size(), 4u);
  setMessageBoxPresenter(nullptr);
}

TEST(MessageBoxes, BoxesWithoutKindMayStack) {
  NestingBoxes boxes;
  setMessageBoxPresenter(&boxes);
  boxes.current.text = "Close all child windows.";
  showMessage(boxes.current);
  setMessageBoxPresenter(nullptr);
  EXPECT_EQ(boxes.texts.size(), 5u);
}

TEST(MessageBoxes, WithoutDisplayTheDefaultAnswerIsTaken) {
  setMessageBoxPresenter(nullptr);
  EXPECT_EQ(showMessage("Do you want to quit Quorix?\n(Changes are automatically saved.)", MessageBoxButtons::YesNo,
                        MessageBoxIcon::Question),
            MessageBoxAnswer::Yes);
  EXPECT_EQ(showMessage("Unable to execute backup.", MessageBoxButtons::Ok, MessageBoxIcon::Information),
            MessageBoxAnswer::Ok);
}

}  // namespace
}  // namespace quorix::client

#include "Client/Quorix/shell/message_boxes.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorix::client {
namespace {

// Answers each box by showing, from inside it, the boxes a repeating timer
// would raise while the first is still open.
class NestingBoxes : public MessageBoxes {
 public:
  BoxAnswer show(const BoxRequest& request) override {
    texts.push_back(request.text);
    if (depth++ == 0) {
      for (int i = 0; i < 3; ++i) showMessage(request);
      BoxRequest other = request;
      other.kind = "other";
      other.text = "other kind";
      showMessage(other);
    }
    --depth;
    return BoxAnswer::No;
  }
  std::vector<std::string> texts;
  int depth = 0;
};

TEST(MessageBoxes, OneBoxPerKindUntilItIsDismissed) {
  NestingBoxes boxes;
  setMessageBoxes(&boxes);
  BoxRequest request;
  request.text = "Unable to read reminders";
  request.kind = "reminders";
  EXPECT_EQ(showMessage(request), BoxAnswer::No);
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Unable to read reminders", "other kind"}));
  // Dismissed: the next one shows again.
  showMessage(request);
  EXPECT_EQ(boxes.texts.size(), 4u);
  setMessageBoxes(nullptr);
}

TEST(MessageBoxes, BoxesWithoutKindMayStack) {
  NestingBoxes boxes;
  setMessageBoxes(&boxes);
  showMessage("Close all child windows.");
  setMessageBoxes(nullptr);
  EXPECT_EQ(boxes.texts.size(), 5u);
}

TEST(MessageBoxes, WithoutDisplayTheDefaultAnswerIsTaken) {
  setMessageBoxes(nullptr);
  EXPECT_EQ(showMessage("Do you want to quit Quorix?\n(Changes are automatically saved.)", BoxButtons::YesNo,
                        BoxIcon::Question),
            BoxAnswer::Yes);
  EXPECT_EQ(showMessage("Unable to execute backup.", BoxButtons::Ok, BoxIcon::Information), BoxAnswer::Ok);
}

}  // namespace
}  // namespace quorix::client

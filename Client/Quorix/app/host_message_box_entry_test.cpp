// The client's exported message-box entry, reached as a loaded library
// reaches it: through the dynamic linker, into the client's presenter.
#include <gtest/gtest.h>

#include "Client/Quorix/settings/message_boxes.h"
#include "Platform/desktop/host_message_boxes.h"
#include "Platform/testing/recorded_message_boxes.h"

namespace quorix::client {
namespace {

TEST(HostMessageBoxEntry, ALibrarysBoxReachesTheClientsPresenterWithItsStyleAndAnswer) {
  ASSERT_NE(platform::findHostMessageBoxEntry(), nullptr);
  ::quorix::testing::RecordedMessageBoxes boxes;
  boxes.answerWith(MessageBoxAnswer::No);
  setMessageBoxPresenter(&boxes);
  platform::MessageBoxStyle style;
  style.buttons = MessageBoxButtons::YesNo;
  style.icon = MessageBoxIcon::Warning;
  style.secondButtonIsDefault = true;
  const MessageBoxAnswer answer =
      platform::HostMessageBoxes().show("The component is not registered.", "Chronivo", style);
  setMessageBoxPresenter(nullptr);

  EXPECT_EQ(answer, MessageBoxAnswer::No);
  const std::vector<::quorix::testing::RecordedBox> shown = boxes.boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "The component is not registered.");
  EXPECT_EQ(shown[0].caption, "Chronivo");
  EXPECT_EQ(shown[0].style.buttons, MessageBoxButtons::YesNo);
  EXPECT_EQ(shown[0].style.icon, MessageBoxIcon::Warning);
  EXPECT_TRUE(shown[0].style.secondButtonIsDefault);
  EXPECT_FALSE(shown[0].style.systemModal);
}

}  // namespace
}  // namespace quorix::client

// How the client shows a message box: through the platform's one presenter
// interface (a Qt one in the program, a scripted one in tests, the headless
// one without a display), with the caption "Quorix" unless told otherwise.
//
// A box may carry a kind: while a box of that kind is open, another box of the
// same kind is not shown and takes its default answer at once, so a repeating
// timer whose work keeps failing never stacks boxes.
#pragma once

#include <string>

#include "Platform/desktop/message_box.h"

namespace quorix::client {

using platform::MessageBoxAnswer;
using platform::MessageBoxButtons;
using platform::MessageBoxIcon;

struct BoxRequest {
  std::string text;
  std::string caption = "Quorix";
  platform::MessageBoxStyle style;
  std::string kind;  // empty: boxes of this request may stack
};

// Installs the presenter (not owned); null restores the headless one.
void setMessageBoxPresenter(platform::MessageBoxPresenter* presenter);

MessageBoxAnswer showMessage(const BoxRequest& request);
MessageBoxAnswer showMessage(const std::string& text, MessageBoxButtons buttons = MessageBoxButtons::Ok,
                             MessageBoxIcon icon = MessageBoxIcon::None);

}  // namespace quorix::client

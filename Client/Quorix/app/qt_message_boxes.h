// Message boxes on a desktop: a QMessageBox per box, always shown by the UI
// thread (a box asked for on another thread waits for the UI thread's
// answer). Without a display (offscreen or minimal platform) the headless
// presenter logs them instead.
#pragma once

#include "Platform/message_box.h"

namespace quorix::client {

class QtMessageBoxes : public platform::MessageBoxPresenter {
 public:
  platform::MessageBoxAnswer show(std::string_view text, std::string_view caption,
                                  const platform::MessageBoxStyle& style) override;
};

// True when the program runs with a display that can show boxes.
bool haveDisplay();

}  // namespace quorix::client

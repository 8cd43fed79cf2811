// Message boxes on a desktop: a QMessageBox per box, always shown by the UI
// thread (a box asked for on another thread waits for the UI thread's
// answer, until the application's event loop ends). Without a display
// (offscreen or minimal platform), without an application, or from another
// thread once the event loop has ended, the headless presenter logs them.
#pragma once

#include "Platform/desktop/message_box.h"

namespace quorix::client {

class QtMessageBoxes : public platform::MessageBoxPresenter {
 public:
  // Made after the application, whose end of the event loop it watches.
  QtMessageBoxes();
  platform::MessageBoxAnswer show(std::string_view text, std::string_view caption,
                                  const platform::MessageBoxStyle& style) override;
  // The program is ending without its event loop's end (a quit during
  // start-up): threads stop waiting for answers, as at the loop's end.
  void EndOfEventLoop();
};

// True when the program runs with a display that can show boxes.
bool haveDisplay();

}  // namespace quorix::client

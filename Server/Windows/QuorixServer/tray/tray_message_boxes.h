// The server's message boxes on the desktop. A box asked for on the tray's
// thread is modal and answers with the button pressed; a box from another
// thread (the start-up, a request) is shown on the tray's thread without
// waiting for it, and answers with its default button, so that no worker
// ever waits on the desktop. While any box is up the tray counts as busy.
#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include "Platform/message_box.h"

class QObject;

namespace quorix::server::tray {

class TrayMessageBoxes final : public platform::MessageBoxPresenter {
 public:
  // Boxes from other threads are shown through the event loop of home's thread.
  explicit TrayMessageBoxes(QObject* home) : home_(home) {}

  platform::MessageBoxAnswer show(std::string_view text, std::string_view caption,
                                  const platform::MessageBoxStyle& style) override;

  // How many boxes are up now (or on their way up).
  int openBoxes() const { return open_.load(); }

  // On the tray's thread: runs then once no box is up any more, at once
  // when none is.
  void whenNoBoxesAreUp(std::function<void()> then);

 private:
  // On the tray's thread, after a box went: runs what waited for the last one.
  void boxClosed();

  QObject* home_;
  std::atomic<int> open_{0};
  std::vector<std::function<void()>> waiting_;  // tray's thread only
};

}  // namespace quorix::server::tray

// The server's message boxes on the desktop. A box asked for on the tray's
// thread is modal and answers with the button pressed; a box from another
// thread (the start-up, a request) is shown on the tray's thread without
// waiting for it, and answers with its default button, so that no worker
// ever waits on the desktop. The one exception is answered(): its boxes
// return only once answered, from any thread, for the reason a start-up
// cannot go on. While any box is up the tray counts as busy.
#pragma once

#include <QString>
#include <atomic>
#include <functional>
#include <vector>

#include "Platform/desktop/message_box.h"

class QObject;

namespace quorix::server::tray {

class TrayMessageBoxes final : public platform::MessageBoxPresenter {
 public:
  // Boxes from other threads are shown through the event loop of home's thread.
  explicit TrayMessageBoxes(QObject* home) : home_(home) {}

  platform::MessageBoxAnswer show(std::string_view text, std::string_view caption,
                                  const platform::MessageBoxStyle& style) override;

  // Boxes whose show() returns only once the box is answered, also from
  // another thread, which waits meanwhile (it never returns when the tray's
  // event loop no longer runs).
  platform::MessageBoxPresenter& answered() { return answered_; }

  // How many boxes are up now (or on their way up).
  int openBoxes() const { return open_.load(); }

  // On the tray's thread: runs then once no box is up any more, at once
  // when none is.
  void whenNoBoxesAreUp(std::function<void()> then);

 private:
  class AnsweredBoxes final : public platform::MessageBoxPresenter {
   public:
    explicit AnsweredBoxes(TrayMessageBoxes& owner) : owner_(owner) {}
    platform::MessageBoxAnswer show(std::string_view text, std::string_view caption,
                                    const platform::MessageBoxStyle& style) override;

   private:
    TrayMessageBoxes& owner_;
  };

  // A modal box on the tray's thread; the button pressed.
  platform::MessageBoxAnswer showModal(const QString& text, const QString& caption,
                                       const platform::MessageBoxStyle& style);
  // On the tray's thread, after a box went: runs what waited for the last one.
  void boxClosed();

  AnsweredBoxes answered_{*this};
  QObject* home_;
  std::atomic<int> open_{0};
  std::vector<std::function<void()>> waiting_;  // tray's thread only
};

}  // namespace quorix::server::tray

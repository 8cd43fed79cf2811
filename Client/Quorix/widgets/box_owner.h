// The window that the message boxes shown while one of its commands runs
// stand on. A box stands on the window whose command shows it, as that
// window's dialogs do, whatever window the window system has just handed
// the keyboard to (it hands it about while a dialog closes). UI thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

namespace quorix::widgets {

class BoxOwner {
 public:
  explicit BoxOwner(QWidget* window) { owners().emplace_back(window); }
  ~BoxOwner() { owners().pop_back(); }
  BoxOwner(const BoxOwner&) = delete;
  BoxOwner& operator=(const BoxOwner&) = delete;

  // The window of the command that runs now (the innermost); null when none
  // runs or its window is gone.
  static QWidget* current() { return owners().empty() ? nullptr : owners().back().data(); }

 private:
  static std::vector<QPointer<QWidget>>& owners() {
    static std::vector<QPointer<QWidget>> stack;
    return stack;
  }
};

}  // namespace quorix::widgets

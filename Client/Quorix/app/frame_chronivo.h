// The main frame's side of history of the day as the fetch sees it: the
// fetch timer, message boxes, today's date and the display date in the
// profile, and the history window, which it creates at the saved position
// when an item arrives, fills, and closes on Close (storing its position).
#pragma once

#include <QPointer>
#include <functional>
#include <memory>

#include "Client/Quorix/history/chronivo_fetch.h"
#include "Client/Quorix/history/chronivo_wnd.h"

namespace quorix::client {

class FrameChronivoHost final : public ChronivoHost {
 public:
  struct Hooks {
    std::function<void(int periodMs)> setTimer;
    std::function<void()> killTimer;
    std::function<void(int command)> windowCommand;  // posts UM_CHRONIVO_COMMAND
  };
  FrameChronivoHost(QWidget* owner, Hooks hooks) : owner_(owner), hooks_(std::move(hooks)) {}
  ~FrameChronivoHost() override;

  bool IsChronivoServerRegistered() override;
  bool DisplayChronivo() override;
  void SetFetchTimer(int periodMs) override { hooks_.setTimer(periodMs); }
  void KillFetchTimer() override { hooks_.killTimer(); }
  void ShowBox(const std::string& text, const std::string& kind) override;
  std::time_t Now() override;
  SystemTime Today() override;
  bool IsDueToday(std::time_t now) override;
  void SetLastDisplayDate(std::time_t now) override;
  bool WindowOpen() override { return window_ != nullptr; }
  bool ShowInWindow(const ChronivoDisplay& display) override;
  void CloseWindow() override;

  CChronivoWnd* window() const { return window_.get(); }

 private:
  QWidget* owner_;
  Hooks hooks_;
  std::unique_ptr<CChronivoWnd> window_;
};

}  // namespace quorix::client

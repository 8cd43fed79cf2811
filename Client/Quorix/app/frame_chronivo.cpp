#include "Client/Quorix/app/frame_chronivo.h"

#include "Client/Quorix/history/newspaper_picture.h"
#include "Client/Quorix/settings/client_log.h"
#include "Client/Quorix/settings/client_settings.h"
#include "Client/Quorix/settings/message_boxes.h"
#include "Platform/time/clock.h"

namespace quorix::client {

FrameChronivoHost::~FrameChronivoHost() = default;

bool FrameChronivoHost::IsChronivoServerRegistered() { return ChronivoComponentRegistered(); }

bool FrameChronivoHost::DisplayChronivo() { return GetDisplayChronivo() == 1; }

void FrameChronivoHost::ShowBox(const std::string& text, const std::string& kind) {
  BoxRequest box;
  box.text = text;
  box.kind = kind;
  showMessage(box);
}

std::time_t FrameChronivoHost::Now() { return platform::RealClock().now(); }

SystemTime FrameChronivoHost::Today() { return platform::RealClock().localTime(); }

bool FrameChronivoHost::IsDueToday(std::time_t now) { return IsChronivoDueToday(now) == 1; }

void FrameChronivoHost::SetLastDisplayDate(std::time_t now) { SetLastChronivoDisplayDate(now); }

bool FrameChronivoHost::ShowInWindow(const ChronivoDisplay& display) {
  if (!window_) {
    auto window = std::make_unique<CChronivoWnd>(owner_);
    RestoreWorkingDirectory();
    if (!window->Create(QString::fromStdString(WorkingFilePath(kNewspaperFile)), 100, 100)) return false;
    int x = 100, y = 100;
    GetChronivoWindowPos(&x, &y);
    window->ShowAt(x, y);
    window_ = std::move(window);
  }
  window_->SetNotify(hooks_.windowCommand);
  window_->SetHeadingText(QString::fromStdString(display.heading));
  window_->SetBodyText(QString::fromStdString(display.body));
  window_->AddLink(QString::fromStdString(display.link));
  return true;
}

void FrameChronivoHost::CloseWindow() {
  if (!window_) return;
  SetChronivoWindowPos(window_->x(), window_->y());
  window_.reset();
}

}  // namespace quorix::client

#include "Client/Quorix/reminders/windows/reminders_window_manager.h"

#include <QApplication>
#include <algorithm>

#include "Client/Quorix/reminders/windows/alarm_window.h"
#include "Client/Quorix/reminders/windows/reminder_bitmaps.h"
#include "Client/Quorix/reminders/windows/reminders_frame.h"
#include "Client/Quorix/reminders/windows/windows_support.h"
#include "Client/Quorix/settings/client_profile.h"
#include "Client/Quorix/widgets/dialog_units.h"

namespace quorix::reminders::windows {

namespace {

constexpr const char* kSection = "WindowPos";
constexpr const char* kShowCommand = "Reminder-showCmd";
constexpr int kShowNormal = 1;
constexpr int kShowMaximized = 3;
constexpr int kWindowLeft = 50;
constexpr int kWindowTop = 50;
constexpr int kLeastWindowWidth = 670;
constexpr int kWindowHeight = 420;

int readShowCommand() {
  client::Profile* profile = client::applicationProfile();
  return profile != nullptr ? profile->GetProfileInt(kSection, kShowCommand, 0) : 0;
}

}  // namespace

CRemindersWindowManager::CRemindersWindowManager(CReminderStore* store, QObject* owner)
    : store_(store), owner_(owner) {}

CRemindersWindowManager::~CRemindersWindowManager() {
  delete window_;
  for (CReminderAlarmWnd* popup : alarms_) delete popup;
}

int CRemindersWindowManager::ShowRemindersWindow() {
  const int showCommand = readShowCommand();
  if (window_ != nullptr) {
    // Open already: to the front, keeping it maximised when it was.
    if (window_->isMinimized()) window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    window_->show();
    window_->raise();
    window_->activateWindow();
    return 0;
  }
  window_ = new CReminderFrameWnd(store_);
  window_->SetCloseNotify(owner_, UM_REMINDERS_WINDOW_CLOSED);
  // Wide enough for the list's titles beside the type column, within the
  // screen's free area; the same size every time, whatever it lists.
  window_->placeShowingTheTitles(QPoint(kWindowLeft, kWindowTop), kLeastWindowWidth, kWindowHeight);
  if (showCommand == kShowMaximized) {
    window_->showMaximized();
  } else {
    window_->show();
  }
  return 1;
}

int CRemindersWindowManager::OnRemindersWindowClosed() {
  if (window_ == nullptr) return 1;
  const int showCommand = window_->isMaximized() ? kShowMaximized : kShowNormal;
  if (client::Profile* profile = client::applicationProfile()) {
    profile->WriteProfileInt(kSection, kShowCommand, showCommand);
  }
  delete window_;
  window_ = nullptr;
  return 1;
}

int CRemindersWindowManager::RefreshRemindersWindow() {
  if (window_ != nullptr) postReminderMessage(window_, UM_REFRESH_REMINDERS, 0);
  return 1;
}

int CRemindersWindowManager::CreateAlarmResources() {
  if (resources_) return 1;
  auto resources = std::make_shared<AlarmResources>();
  resources->titleFont = boldLabelFont();
  resources->labelFont = boldLabelFont();
  resources->valueFont = widgets::dialogFont();
  resources->picture = loadReminderBitmap(IDB_ALARM_CLOCK);
  resources_ = std::move(resources);
  return 1;
}

int CRemindersWindowManager::FreeAlarmResources() {
  resources_.reset();
  return 1;
}

int CRemindersWindowManager::ShowAlarm(std::unique_ptr<ReminderRecord> copy) {
  if (!copy) return 0;
  const bool beep = copy->action.beep == 1;
  if (copy->action.show == 1) {
    if (alarms_.empty()) CreateAlarmResources();
    auto* popup = new CReminderAlarmWnd(std::move(copy), resources_, [this](CReminderAlarmWnd* which) {
      postReminderMessage(owner_, UM_ALARM_DISMISSED, reinterpret_cast<std::intptr_t>(which), 1);
    });
    alarms_.push_back(popup);
    popup->MakeTopmost();
    popup->UpdateTexts();
    popup->RepaintFrame();
  }
  if (beep) {
    QApplication::beep();
    ++beeps_;
  }
  return 1;
}

int CRemindersWindowManager::OnAlarmDismissed(CReminderAlarmWnd* popup, std::intptr_t code) {
  if (popup == nullptr) return 0;
  if (code == 1) {
    CloseAlarm(popup);
    if (alarms_.empty()) FreeAlarmResources();
  }
  return 1;
}

int CRemindersWindowManager::CloseAlarm(CReminderAlarmWnd* popup) {
  const auto it = std::find(alarms_.begin(), alarms_.end(), popup);
  if (it == alarms_.end()) return 0;
  alarms_.erase(it);
  delete popup;
  return 1;
}

}  // namespace quorix::reminders::windows

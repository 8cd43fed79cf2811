// CRemindersWindowManager, a member of the main frame: opens the reminders
// window or brings it to the front, remembers whether it was maximised
// ("WindowPos" / "Reminder-showCmd"), closes it when asked, tells it to
// reload after an alarm, and shows due reminders as their action says: an
// alarm pop-up, the standard beep, or both.
#pragma once

#include <QObject>
#include <cstdint>
#include <memory>
#include <vector>

#include "Client/Quorix/reminders/reminder_records.h"
#include "Client/Quorix/reminders/reminder_store.h"

namespace quorix::reminders::windows {

class CReminderAlarmWnd;
class CReminderFrameWnd;
struct AlarmResources;

class CRemindersWindowManager {
 public:
  // The owner (the main frame) receives UM_REMINDERS_WINDOW_CLOSED and
  // UM_ALARM_DISMISSED as posted window messages and hands them back to
  // OnRemindersWindowClosed and OnAlarmDismissed.
  CRemindersWindowManager(CReminderStore* store, QObject* owner);
  virtual ~CRemindersWindowManager();
  CRemindersWindowManager(const CRemindersWindowManager&) = delete;
  CRemindersWindowManager& operator=(const CRemindersWindowManager&) = delete;

  // 1 when the window was created, 0 when it was open already (it is then
  // only brought to the front).
  int ShowRemindersWindow();
  // Stores the window's show state and destroys it; 1.
  int OnRemindersWindowClosed();
  // Asks an open window to reload its list; 1.
  int RefreshRemindersWindow();
  // Shows a due reminder; the pop-up takes the copy over. 0 for none, else 1.
  int ShowAlarm(std::unique_ptr<ReminderRecord> copy);
  // 0 for a null pop-up, else 1; code 1 closes it.
  int OnAlarmDismissed(CReminderAlarmWnd* popup, std::intptr_t code);
  // 1 when the pop-up was listed and is closed now, else 0. The pointer is
  // only compared, never followed, so a stale one is harmless.
  int CloseAlarm(CReminderAlarmWnd* popup);
  int CreateAlarmResources();
  int FreeAlarmResources();

  CReminderFrameWnd* window() const { return window_; }
  const std::vector<CReminderAlarmWnd*>& alarms() const { return alarms_; }
  bool hasAlarmResources() const { return static_cast<bool>(resources_); }
  int beeps() const { return beeps_; }

 private:
  CReminderStore* store_;
  QObject* owner_;
  std::vector<CReminderAlarmWnd*> alarms_;
  CReminderFrameWnd* window_ = nullptr;
  std::shared_ptr<const AlarmResources> resources_;
  int beeps_ = 0;
};

}  // namespace quorix::reminders::windows

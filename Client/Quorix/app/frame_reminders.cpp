// The main frame's reminders: the changes of the system clock, the store's
// reports, and a due reminder's alarm, counted and shown in the reminders
// window; the reminders window's and the alarms' notices.
#include "Client/Quorix/app/main_frame.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include "Client/Quorix/settings/message_boxes.h"
#include "Client/Quorix/widgets/frame_events.h"
#include "Client/Quorix/widgets/window_message.h"

namespace quorix::client {

namespace {

// UM_REMINDER_DUE with the heap copy it carries; the copy goes to its
// handler, or is freed with the event.
class ReminderDueEvent : public PrivateMessageEvent {
 public:
  explicit ReminderDueEvent(std::unique_ptr<reminders::ReminderRecord> copy)
      : PrivateMessageEvent(PrivateMessage::UM_REMINDER_DUE, copy ? 1 : 0, 0), copy_(std::move(copy)) {}
  std::unique_ptr<reminders::ReminderRecord> take() { return std::move(copy_); }

 private:
  std::unique_ptr<reminders::ReminderRecord> copy_;
};

}  // namespace

void CMainFrame::watchClockChanges() {
  // Without the watch the reminders are still rebuilt every minute.
  if (!clockWatch_.open()) return;
  clockNotifier_ = new QSocketNotifier(clockWatch_.descriptor(), QSocketNotifier::Read, this);
  connect(clockNotifier_, &QSocketNotifier::activated, this, [this] {
    if (clockWatch_.takeChange()) OnTimeChange();
  });
}

void CMainFrame::OnTimeChange() {
  reminderScheduler_.OnTimeChange();
  armReminderTimers();
}

void CMainFrame::ShowReminderMessage(const std::string& text) {
  BoxRequest box;
  box.kind = "reminders";
  box.text = text;
  showMessage(box);
}

void CMainFrame::PostReminderDue(int, std::unique_ptr<reminders::ReminderRecord> copy) {
  QCoreApplication::postEvent(this, new ReminderDueEvent(std::move(copy)));
}

void CMainFrame::OnReminderDue(std::unique_ptr<reminders::ReminderRecord> copy) {
  if (!copy) return;
  const reminders::ReminderRecord counted = *copy;
  remindersWindows_.ShowAlarm(std::move(copy));
  reminderScheduler_.CountDue(counted);
  remindersWindows_.RefreshRemindersWindow();
}

void CMainFrame::LoadReminders() { reminderScheduler_.LoadReminders(); }

bool CMainFrame::onReminderEvent(QEvent* e) {
  // A due reminder's copy travels inside its event and goes to the handler.
  if (auto* due = dynamic_cast<ReminderDueEvent*>(e)) {
    OnReminderDue(due->take());
    return true;
  }
  // The reminders window's close notice and an alarm's dismissal come as the
  // kit's window messages.
  if (auto* message = dynamic_cast<widgets::WindowMessageEvent*>(e)) {
    if (message->message() == messageNumber(PrivateMessage::UM_REMINDERS_WINDOW_CLOSED)) {
      remindersWindows_.OnRemindersWindowClosed();
      return true;
    }
    if (message->message() == messageNumber(PrivateMessage::UM_ALARM_DISMISSED)) {
      remindersWindows_.OnAlarmDismissed(reinterpret_cast<reminders::windows::CReminderAlarmWnd*>(message->wParam()),
                                         message->lParam());
      return true;
    }
  }
  return false;
}

}  // namespace quorix::client

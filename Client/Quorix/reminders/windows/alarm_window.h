// CReminderAlarmWnd: the small topmost pop-up that announces a due
// reminder: its name, the time of the occurrence, its note and an OK
// button. OK, or closing the window, asks the owner (the main frame) to
// dismiss it; the pop-up never closes itself.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "Client/Quorix/reminders/reminder_records.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace quorix::reminders::windows {

// The fonts and the picture that every open pop-up shares.
struct AlarmResources {
  QFont titleFont;
  QFont labelFont;
  QFont valueFont;
  QPixmap picture;
};

class CReminderAlarmWnd : public QWidget {
  Q_OBJECT
 public:
  // dismiss: posts the dismissal to the owner (UM_ALARM_DISMISSED).
  CReminderAlarmWnd(std::unique_ptr<ReminderRecord> reminder, std::shared_ptr<const AlarmResources> resources,
                    std::function<void(CReminderAlarmWnd*)> dismiss);

  void UpdateTexts();
  void MakeTopmost();
  void OnDismiss();

  const ReminderRecord& reminder() const { return *reminder_; }
  QLabel* titleLabel() const { return title_; }
  QLabel* timeValue() const { return time_; }
  QPlainTextEdit* noteText() const { return note_; }
  QPushButton* okButton() const { return ok_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  std::unique_ptr<ReminderRecord> reminder_;
  std::shared_ptr<const AlarmResources> resources_;
  std::function<void(CReminderAlarmWnd*)> dismiss_;
  QLabel* title_ = nullptr;
  QLabel* timeLabel_ = nullptr;
  QLabel* picture_ = nullptr;
  QLabel* time_ = nullptr;
  QLabel* noteLabel_ = nullptr;
  QPlainTextEdit* note_ = nullptr;
  QPushButton* ok_ = nullptr;
};

// The clock face of the pop-ups, 31 x 32 pixels.
QPixmap alarmClockPicture();

}  // namespace quorix::reminders::windows

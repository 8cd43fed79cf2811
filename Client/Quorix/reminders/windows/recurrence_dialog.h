// CRecurrenceDlg ("Set Recurrence") edits a recurrence rule, and
// CReminderActionDlg ("Set Action") a reminder's action. Both are modal: the
// caller sets the record, runs the dialog and reads the record back after OK.
#pragma once

#include <QLabel>
#include <array>

#include "Client/Quorix/reminders/reminder_records.h"
#include "Client/Quorix/widgets/painted_dialog.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QRadioButton;
class QPushButton;

namespace quorix::reminders::windows {

// A label that tells when it is clicked (the "of", "(st) th" and
// "occurrences" labels of the recurrence dialog).
class ClickableLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

class CRecurrenceDlg : public widgets::CPaintedDialog {
  Q_OBJECT
 public:
  explicit CRecurrenceDlg(QWidget* parent = nullptr);

  void setRule(const RecurrenceRule& rule);
  const RecurrenceRule& rule() const { return rule_; }

  // OK: checks the fields (an empty number, an end date in 2035 or later,
  // an interval of 0, a day of the month outside 1 to 31, and "Ends after"
  // 0 occurrences are refused with a message and the dialog stays open),
  // writes the rule and closes.
  void OnOK();
  void ShowRecurrenceControls();
  void ShowPatternControls();

  // The controls, for tests.
  QRadioButton* setButton() const { return set_; }
  QRadioButton* resetButton() const { return reset_; }
  QRadioButton* patternButton(int pattern) const { return patterns_[static_cast<std::size_t>(pattern)]; }
  QCheckBox* weekdayBox(int day) const { return weekdays_[static_cast<std::size_t>(day)]; }
  QLineEdit* intervalEdit() const { return interval_; }
  QLineEdit* dayEdit() const { return day_; }
  QLineEdit* countEdit() const { return count_; }
  QComboBox* dayMonthList() const { return dayMonth_; }
  QComboBox* ordinalList() const { return ordinal_; }
  QComboBox* ordinalDayList() const { return ordinalDay_; }
  QComboBox* ordinalMonthList() const { return ordinalMonth_; }
  QDateTimeEdit* endDatePicker() const { return endDate_; }
  QLabel* unitLabel() const { return unit_; }
  int monthMode() const;
  int endChoice() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void RuleToControls();
  void chooseMonthMode(int mode);
  void chooseEnd(int end);

  RecurrenceRule rule_;
  QRadioButton* set_ = nullptr;
  QRadioButton* reset_ = nullptr;
  std::array<QRadioButton*, 4> patterns_{};
  std::array<QCheckBox*, 7> weekdays_{};
  QLineEdit* interval_ = nullptr;
  QLabel* every_ = nullptr;
  QLabel* unit_ = nullptr;
  QRadioButton* onDay_ = nullptr;
  QRadioButton* onOrdinal_ = nullptr;
  QLineEdit* day_ = nullptr;
  ClickableLabel* dayText_ = nullptr;
  ClickableLabel* dayOf_ = nullptr;
  QComboBox* dayMonth_ = nullptr;
  QComboBox* ordinal_ = nullptr;
  QComboBox* ordinalDay_ = nullptr;
  ClickableLabel* ordinalOf_ = nullptr;
  QComboBox* ordinalMonth_ = nullptr;
  std::array<QRadioButton*, 3> ends_{};
  QLineEdit* count_ = nullptr;
  ClickableLabel* occurrences_ = nullptr;
  QDateTimeEdit* endDate_ = nullptr;
  QWidget* patternTitle_ = nullptr;
  QWidget* line_ = nullptr;
  QWidget* endTitle_ = nullptr;
  QButtonGroup* monthModes_ = nullptr;
  QButtonGroup* endChoices_ = nullptr;
};

class CReminderActionDlg : public widgets::CPaintedDialog {
  Q_OBJECT
 public:
  explicit CReminderActionDlg(QWidget* parent = nullptr);
  void setAction(const ReminderAction& action);
  const ReminderAction& action() const { return action_; }
  void OnOK();
  QCheckBox* showBox() const { return show_; }
  QCheckBox* beepBox() const { return beep_; }

 private:
  ReminderAction action_;
  QCheckBox* show_ = nullptr;
  QCheckBox* beep_ = nullptr;
};

// The OK and Cancel buttons of the reminder dialogs, with their pictures.
QPushButton* makeDialogButton(QWidget* parent, const QString& caption, int bitmapId, const QRect& geometry);
// A button of the reminder dialogs with a picture drawn by the caller, used
// as it is for every state.
QPushButton* makeDialogButton(QWidget* parent, const QString& caption, const QPixmap& picture, const QRect& geometry);

}  // namespace quorix::reminders::windows

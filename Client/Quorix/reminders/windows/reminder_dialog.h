// CReminderDlg ("New Reminder" / "Modify Reminder") edits one reminder and
// CReminderTypeDlg ("New Reminder Type" / "Modify Reminder Type") enters or
// renames a type. Both store their result through the reminder store when
// the user presses OK, stay open with a message when the store refuses, and
// close with OK only after the store accepted.
#pragma once

#include <string>

#include "Client/Quorix/reminders/reminder_records.h"
#include "Client/Quorix/reminders/reminder_store.h"
#include "Client/Quorix/widgets/painted_dialog.h"

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QTextEdit;

namespace quorix::reminders::windows {

class CReminderDlg : public widgets::CPaintedDialog {
  Q_OBJECT
 public:
  // store: the main frame's (null: OK does nothing); typeName: the type the
  // reminders window has selected.
  CReminderDlg(CReminderStore* store, std::string typeName, QWidget* parent = nullptr);

  // Mode 0 new, 1 modify; set before the record.
  void setMode(int mode);
  void setRecord(const ReminderRecord& record);
  const ReminderRecord& record() const { return record_; }

  void OnOK();
  void OnSetRecurrence();
  void OnSetAction();

  QLineEdit* nameEdit() const { return name_; }
  QTextEdit* noteEdit() const { return note_; }
  QDateTimeEdit* datePicker() const { return date_; }
  QDateTimeEdit* timePicker() const { return time_; }
  QLineEdit* advanceEdit() const { return advance_; }
  QLineEdit* durationEdit() const { return duration_; }
  QComboBox* advanceUnitList() const { return advanceUnit_; }
  QComboBox* durationUnitList() const { return durationUnit_; }
  QLabel* recurrenceText() const { return recurrenceText_; }
  QLabel* actionText() const { return actionText_; }

 private:
  void RecordToControls();
  // Reads the amount fields; false (after the message) when one is empty.
  bool readAmounts(int& advance, int& duration);
  SystemTime pickedStart() const;

  CReminderStore* store_;
  std::string typeName_;
  int mode_ = 0;
  ReminderRecord record_;
  ReminderRecord original_;
  QLineEdit* name_ = nullptr;
  QTextEdit* note_ = nullptr;
  QDateTimeEdit* date_ = nullptr;
  QDateTimeEdit* time_ = nullptr;
  QLineEdit* advance_ = nullptr;
  QComboBox* advanceUnit_ = nullptr;
  QLineEdit* duration_ = nullptr;
  QComboBox* durationUnit_ = nullptr;
  QCheckBox* skip_ = nullptr;
  QLabel* recurrenceText_ = nullptr;
  QLabel* actionText_ = nullptr;
};

class CReminderTypeDlg : public widgets::CPaintedDialog {
  Q_OBJECT
 public:
  explicit CReminderTypeDlg(CReminderStore* store, QWidget* parent = nullptr);
  // Mode 1 (modify): the record's name is the type's current name.
  void setMode(int mode);
  void setRecord(const ReminderTypeRecord& record);
  const ReminderTypeRecord& record() const { return record_; }
  void OnOK();
  QLineEdit* nameEdit() const { return name_; }

 private:
  CReminderStore* store_;
  int mode_ = 0;
  ReminderTypeRecord record_;
  QLineEdit* name_ = nullptr;
};

}  // namespace quorix::reminders::windows

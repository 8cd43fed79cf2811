#include "Client/Quorix/reminders/windows/reminder_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTextEdit>

#include "Client/Quorix/reminders/reminder_editing.h"
#include "Client/Quorix/reminders/reminder_texts.h"
#include "Client/Quorix/reminders/windows/recurrence_dialog.h"
#include "Client/Quorix/reminders/windows/reminder_bitmaps.h"
#include "Client/Quorix/reminders/windows/windows_support.h"
#include "Client/Quorix/widgets/bitmaps.h"
#include "Client/Quorix/widgets/colorref.h"
#include "Client/Quorix/widgets/cp1252_field.h"
#include "Client/Quorix/records/cp1252_text.h"
#include "Client/Quorix/widgets/dialog_units.h"
#include "Client/Quorix/widgets/flat_combo_box.h"
#include "Client/Quorix/widgets/flat_date_time_ctrl.h"

namespace quorix::reminders::windows {

namespace {

using store_code::kTypeExists, store_code::kNoSuchType;

QLineEdit* amountEdit(QWidget* parent, const QRect& geometry) {
  auto* edit = placed(new QLineEdit(parent), geometry);
  edit->setMaxLength(3);
  edit->setAlignment(Qt::AlignCenter);
  edit->setFrame(false);
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,3}"), edit));
  return edit;
}

QComboBox* unitList(QWidget* parent, const QRect& geometry) {
  auto* list = placed(new widgets::CFlatComboBox(parent), geometry);
  list->addItems({"Minutes", "Hours", "Days", "Weeks", "Months"});
  list->SetColors(kFieldBorder, kFieldBackground, kDropButton);
  return list;
}

QDateTimeEdit* picker(QWidget* parent, const QRect& geometry, const char* format) {
  auto* control = placed(new widgets::CFlatDateTimeCtrl(parent), geometry);
  control->SetColors(kFieldBorder, kFieldBackground, kDropButton);
  control->setLocale(reminderDateLocale());
  control->setDisplayFormat(format);
  return control;
}

QLabel* label(QWidget* parent, const char* text, const QRect& geometry, bool bold = false) {
  auto* l = placed(new QLabel(text, parent), geometry);
  if (bold) l->setFont(boldLabelFont());
  return l;
}

}  // namespace

CReminderDlg::CReminderDlg(CReminderStore* store, std::string typeName, QWidget* parent)
    : widgets::CPaintedDialog(parent), store_(store), typeName_(std::move(typeName)) {
  setWindowTitle("New Reminder");
  setFont(widgets::dialogFont());
  setClientSize(dialogUnits(0, 0, 228, 247).size());
  QWidget* const area = clientWidget();
  label(area, "Reminder", dialogUnits(6, 5, 57, 11), true);
  label(area, "Name : ", dialogUnits(17, 19, 26, 9));
  name_ = placed(new QLineEdit(area), dialogUnits(44, 18, 172, 12));
  name_->setFrame(false);
  widgets::guardCp1252Field(name_);
  label(area, "Note : ", dialogUnits(21, 34, 22, 9));
  note_ = placed(new QTextEdit(area), dialogUnits(43, 35, 172, 36));
  note_->setAcceptRichText(false);
  note_->setFrameShape(QFrame::NoFrame);
  note_->setTextColor(widgets::colorRef(kFieldText));
  widgets::guardCp1252Field(note_);
  label(area, "Start at : ", dialogUnits(10, 76, 32, 8));
  date_ = picker(area, dialogUnits(43, 75, 123, 12), "dddd, MMMM dd, yyyy");
  time_ = picker(area, dialogUnits(170, 75, 46, 13), "hh:mm AP");
  time_->setAlignment(Qt::AlignRight);
  label(area, "Remind", dialogUnits(12, 92, 28, 8));
  advance_ = amountEdit(area, dialogUnits(43, 91, 17, 12));
  advanceUnit_ = unitList(area, dialogUnits(63, 91, 51, 12));
  label(area, "in advance", dialogUnits(118, 93, 40, 8));
  label(area, "Duration : ", dialogUnits(6, 109, 36, 8));
  duration_ = amountEdit(area, dialogUnits(43, 108, 17, 12));
  durationUnit_ = unitList(area, dialogUnits(63, 108, 51, 12));
  skip_ = placed(new QCheckBox("&Don't remind me when duration time is passed", area), dialogUnits(43, 124, 175, 9));
  label(area, "Recurrence", dialogUnits(6, 137, 61, 10), true);
  recurrenceText_ = label(area, "", dialogUnits(41, 149, 141, 25));
  recurrenceText_->setWordWrap(true);
  recurrenceText_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  recurrenceText_->setAutoFillBackground(true);
  QPalette fieldPalette = recurrenceText_->palette();
  fieldPalette.setColor(QPalette::Window, widgets::colorRef(kFieldBackground));
  fieldPalette.setColor(QPalette::WindowText, widgets::colorRef(kFieldText));
  recurrenceText_->setPalette(fieldPalette);
  QPushButton* setRecurrence = makeDialogButton(area, "Set", loadReminderBitmap(IDB_SET_RECURRENCE), dialogUnits(184, 148, 32, 27));
  label(area, "Action", dialogUnits(6, 178, 31, 8), true);
  actionText_ = label(area, "", dialogUnits(41, 188, 141, 25));
  actionText_->setWordWrap(true);
  actionText_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  actionText_->setAutoFillBackground(true);
  actionText_->setPalette(fieldPalette);
  QPushButton* setAction = makeDialogButton(area, "Set", loadReminderBitmap(IDB_SET_ACTION), dialogUnits(184, 187, 32, 27));
  QPushButton* ok = makeDialogButton(area, "OK", widgets::IDB_BUTTON_OK, dialogUnits(58, 224, 41, 15));
  QPushButton* cancel = makeDialogButton(area, "Cancel", widgets::IDB_BUTTON_CANCEL, dialogUnits(127, 224, 41, 15));
  ok->setDefault(true);
  for (QWidget* field : std::initializer_list<QWidget*>{name_, note_, advance_, duration_, recurrenceText_, actionText_}) {
    addBorderedControl(field);
  }
  connect(setRecurrence, &QPushButton::clicked, this, &CReminderDlg::OnSetRecurrence);
  connect(setAction, &QPushButton::clicked, this, &CReminderDlg::OnSetAction);
  connect(ok, &QPushButton::clicked, this, &CReminderDlg::OnOK);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  RecordToControls();
}

void CReminderDlg::setMode(int mode) {
  mode_ = mode;
  setWindowTitle(mode == 1 ? "Modify Reminder" : "New Reminder");
}

void CReminderDlg::setRecord(const ReminderRecord& record) {
  record_ = record;
  original_ = record;
  RecordToControls();
}

void CReminderDlg::RecordToControls() {
  name_->setText(client::fromCp1252(record_.name));
  note_->setPlainText(client::fromCp1252(record_.note));
  const QDate date(record_.start.year, record_.start.month, record_.start.day);
  date_->setDate(date.isValid() ? date : QDate::currentDate());
  time_->setTime(QTime(record_.start.hour % 24, record_.start.minute % 60));
  advance_->setText(QString::number(record_.advanceAmount));
  advanceUnit_->setCurrentIndex(record_.advanceUnit < 5 ? record_.advanceUnit : 0);
  duration_->setText(QString::number(record_.durationAmount));
  durationUnit_->setCurrentIndex(record_.durationUnit < 5 ? record_.durationUnit : 0);
  skip_->setChecked(record_.skipAfterDuration != 0);
  recurrenceText_->setText(QString::fromStdString(DescribeRecurrence(record_.recurrence)));
  actionText_->setText(QString::fromStdString(DescribeAction(record_.action)));
}

SystemTime CReminderDlg::pickedStart() const {
  SystemTime start;
  const QDate date = date_->date();
  start.year = static_cast<std::uint16_t>(date.year());
  start.month = static_cast<std::uint16_t>(date.month());
  start.dayOfWeek = static_cast<std::uint16_t>(date.dayOfWeek() % 7);
  start.day = static_cast<std::uint16_t>(date.day());
  start.hour = static_cast<std::uint16_t>(time_->time().hour());
  start.minute = static_cast<std::uint16_t>(time_->time().minute());
  return start;
}

bool CReminderDlg::readAmounts(int& advance, int& duration) {
  for (auto [edit, value] : {std::pair{advance_, &advance}, std::pair{duration_, &duration}}) {
    bool ok = false;
    *value = edit->text().toInt(&ok);
    if (!ok) {
      showReminderBox("Please enter an integer.");
      edit->setFocus();
      return false;
    }
  }
  return true;
}

void CReminderDlg::OnOK() {
  int advance = 0;
  int duration = 0;
  if (!readAmounts(advance, duration)) return;
  record_.name = client::toCp1252(name_->text());
  record_.note = client::toCp1252(widgets::documentText(*note_->document()));
  if (date_->date().year() >= 2035) {
    showReminderBox("Please specify a start date before year 2035.");
    date_->setFocus();
    return;
  }
  // The packed record holds the name and note in 16 bits of length.
  if (packedSize(record_) > kMaxPackedRecordBytes) {
    showReminderBox("The name and note are too long.");
    note_->setFocus();
    return;
  }
  record_.start = pickedStart();
  record_.advanceAmount = static_cast<std::uint16_t>(advance);
  record_.advanceUnit = static_cast<std::uint16_t>(advanceUnit_->currentIndex());
  record_.durationAmount = static_cast<std::uint16_t>(duration);
  record_.durationUnit = static_cast<std::uint16_t>(durationUnit_->currentIndex());
  record_.skipAfterDuration = skip_->isChecked() ? 1 : 0;
  if (store_ == nullptr) return;
  const int result = SaveReminder(*store_, typeName_, record_, mode_ == 1, original_);
  const std::string message = ReminderDialogMessage(result, mode_ == 1);
  if (!message.empty()) {
    showReminderBox(message);
    return;
  }
  accept();
}

void CReminderDlg::OnSetRecurrence() {
  CRecurrenceDlg dialog(this);
  RecurrenceRule rule = record_.recurrence;
  if (mode_ == 0) {
    // A new reminder opens the dialog recurring and ending on its start day.
    const SystemTime start = pickedStart();
    rule.enabled = 1;
    rule.endDate = SystemTime{start.year, start.month, start.dayOfWeek, start.day, 0, 0, 0, 0};
  }
  dialog.setRule(rule);
  if (runDialog(dialog) != QDialog::Accepted) return;
  record_.recurrence = dialog.rule();
  recurrenceText_->setText(QString::fromStdString(DescribeRecurrence(record_.recurrence)));
}

void CReminderDlg::OnSetAction() {
  CReminderActionDlg dialog(this);
  dialog.setAction(record_.action);
  if (runDialog(dialog) != QDialog::Accepted) return;
  record_.action = dialog.action();
  actionText_->setText(QString::fromStdString(DescribeAction(record_.action)));
}

CReminderTypeDlg::CReminderTypeDlg(CReminderStore* store, QWidget* parent)
    : widgets::CPaintedDialog(parent), store_(store) {
  setWindowTitle("New Reminder Type");
  setFont(widgets::dialogFont());
  setClientSize(dialogUnits(0, 0, 149, 55).size());
  QWidget* const area = clientWidget();
  label(area, "Reminder Type : ", dialogUnits(9, 10, 56, 9));
  name_ = placed(new QLineEdit(area), dialogUnits(66, 9, 69, 12));
  name_->setFrame(false);
  widgets::guardCp1252Field(name_);
  addBorderedControl(name_);
  QPushButton* ok = makeDialogButton(area, "OK", widgets::IDB_BUTTON_OK, dialogUnits(29, 32, 41, 13));
  QPushButton* cancel = makeDialogButton(area, "Cancel", widgets::IDB_BUTTON_CANCEL, dialogUnits(83, 32, 41, 13));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &CReminderTypeDlg::OnOK);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CReminderTypeDlg::setMode(int mode) {
  mode_ = mode;
  setWindowTitle(mode == 1 ? "Modify Reminder Type" : "New Reminder Type");
}

void CReminderTypeDlg::setRecord(const ReminderTypeRecord& record) {
  record_ = record;
  if (mode_ == 1) name_->setText(client::fromCp1252(record.name));
}

void CReminderTypeDlg::OnOK() {
  if (store_ == nullptr) return;
  const std::string name = Trimmed(client::toCp1252(name_->text()));
  if (name.empty()) {
    showReminderBox("Please specify a reminder type.");
    name_->setFocus();
    return;
  }
  const int result = SaveType(*store_, record_, name, mode_ == 1);
  const std::string message = TypeDialogMessage(result, mode_ == 1);
  if (!message.empty()) {
    showReminderBox(message);
    if (result == kNoSuchType || result == kTypeExists) name_->setFocus();
    return;
  }
  accept();
}

}  // namespace quorix::reminders::windows

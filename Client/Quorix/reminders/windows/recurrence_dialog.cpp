#include "Client/Quorix/reminders/windows/recurrence_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QIntValidator>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QRegularExpressionValidator>

#include "Client/Quorix/reminders/windows/windows_support.h"
#include "Client/Quorix/widgets/bitmaps.h"
#include "Client/Quorix/widgets/colorref.h"
#include "Client/Quorix/widgets/dialog_units.h"
#include "Client/Quorix/widgets/flat_combo_box.h"
#include "Client/Quorix/widgets/flat_date_time_ctrl.h"
#include "Client/Quorix/widgets/hover_bitmap_button.h"

namespace quorix::reminders::windows {

namespace {

const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};

// A centred edit of at most three digits.
QLineEdit* numberEdit(QWidget* parent, const QRect& geometry) {
  auto* edit = new QLineEdit(parent);
  edit->setGeometry(geometry);
  edit->setMaxLength(3);
  edit->setAlignment(Qt::AlignCenter);
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,3}"), edit));
  edit->setFrame(false);
  return edit;
}

QComboBox* dropList(QWidget* parent, const QRect& geometry, const QStringList& entries) {
  auto* list = new widgets::CFlatComboBox(parent);
  list->addItems(entries);
  list->setGeometry(geometry);
  list->SetColors(kFieldBorder, kFieldBackground, kDropButton);
  return list;
}

QStringList monthNames() {
  QStringList names;
  for (const char* month : kMonths) names << month;
  return names;
}

// Reads a digits-only edit; false when it is empty (not an integer).
bool readNumber(QLineEdit* edit, int& value) {
  bool ok = false;
  value = edit->text().toInt(&ok);
  return ok;
}

SystemTime systemDate(const QDate& date) {
  SystemTime time;
  time.year = static_cast<std::uint16_t>(date.year());
  time.month = static_cast<std::uint16_t>(date.month());
  time.dayOfWeek = static_cast<std::uint16_t>(date.dayOfWeek() % 7);
  time.day = static_cast<std::uint16_t>(date.day());
  return time;
}

}  // namespace

void ClickableLabel::mousePressEvent(QMouseEvent* event) {
  QLabel::mousePressEvent(event);
  emit clicked();
}

QPushButton* makeDialogButton(QWidget* parent, const QString& caption, int bitmapId, const QRect& geometry) {
  auto* button = new widgets::CHoverBitmapButton(caption, parent);
  if (bitmapId != 0) button->LoadBitmaps(bitmapId, bitmapId, bitmapId, widgets::toColorRef(widgets::colorRef(kFieldBackground)));
  button->SetBitmapPosition(1).SetFlatLook(true);
  button->setGeometry(geometry);
  return button;
}

QPushButton* makeDialogButton(QWidget* parent, const QString& caption, const QPixmap& picture, const QRect& geometry) {
  auto* button = new widgets::CHoverBitmapButton(caption, parent);
  button->SetPlainBitmaps(true).LoadBitmaps(picture, picture, picture);
  button->SetBitmapPosition(1).SetFlatLook(true);
  button->setGeometry(geometry);
  return button;
}

CRecurrenceDlg::CRecurrenceDlg(QWidget* parent) : widgets::CPaintedDialog(parent) {
  setWindowTitle("Set Recurrence");
  setFont(widgets::dialogFont());
  setClientSize(dialogUnits(0, 0, 222, 213).size());
  QWidget* const area = clientWidget();

  auto* title = placed(new QLabel("Recurrence", area), dialogUnits(5, 6, 80, 10));
  title->setFont(boldLabelFont());
  set_ = placed(new QRadioButton("&Set", area), dialogUnits(59, 17, 50, 10));
  reset_ = placed(new QRadioButton("&Reset", area), dialogUnits(126, 17, 50, 10));
  patternTitle_ = placed(new QLabel("Recurrence Pattern", area), dialogUnits(5, 35, 100, 10));
  patternTitle_->setFont(boldLabelFont());
  const char* const patternTexts[4] = {"&Daily", "&Weekly", "&Monthly", "&Yearly"};
  const int patternX[4] = {17, 67, 118, 169};
  auto* patternGroup = new QButtonGroup(this);
  for (int i = 0; i < 4; ++i) {
    patterns_[static_cast<std::size_t>(i)] = placed(new QRadioButton(patternTexts[i], area), dialogUnits(patternX[i], 49, 48, 10));
    patternGroup->addButton(patterns_[static_cast<std::size_t>(i)], i);
    connect(patterns_[static_cast<std::size_t>(i)], &QRadioButton::clicked, this, &CRecurrenceDlg::ShowPatternControls);
  }
  auto* line = new QFrame(area);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setGeometry(dialogUnits(11, 62, 198, 2));
  line_ = line;
  every_ = placed(new QLabel("Every", area), dialogUnits(70, 71, 22, 8));
  interval_ = numberEdit(area, dialogUnits(93, 69, 18, 11));
  unit_ = placed(new QLabel("Days", area), dialogUnits(114, 71, 50, 8));

  const char* const dayTexts[7] = {"S&unday", "Mond&ay", "&Tuesday", "W&ednesday", "T&hursday", "&Friday", "Satu&rday"};
  const int dayX[7] = {16, 61, 108, 155, 16, 61, 108};
  const int dayWidth[7] = {45, 47, 47, 64, 45, 47, 64};
  for (int i = 0; i < 7; ++i) {
    weekdays_[static_cast<std::size_t>(i)] =
        placed(new QCheckBox(dayTexts[i], area), dialogUnits(dayX[i], i < 4 ? 87 : 105, dayWidth[i], 10));
  }

  monthModes_ = new QButtonGroup(this);
  onDay_ = placed(new QRadioButton("&On", area), dialogUnits(10, 87, 28, 10));
  onOrdinal_ = placed(new QRadioButton("O&n", area), dialogUnits(10, 105, 28, 10));
  monthModes_->addButton(onDay_, 0);
  monthModes_->addButton(onOrdinal_, 1);
  day_ = numberEdit(area, dialogUnits(39, 85, 16, 11));
  dayText_ = placed(new ClickableLabel("(st) th", area), dialogUnits(57, 87, 20, 8));
  dayOf_ = placed(new ClickableLabel("of", area), dialogUnits(78, 87, 10, 8));
  dayMonth_ = dropList(area, dialogUnits(91, 86, 62, 12), monthNames());
  ordinal_ = dropList(area, dialogUnits(38, 104, 48, 12), {"First", "Second", "Third", "Fourth", "Last"});
  ordinalDay_ = dropList(area, dialogUnits(89, 104, 53, 12),
                         {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Day"});
  ordinalOf_ = placed(new ClickableLabel("of", area), dialogUnits(144, 106, 8, 8));
  ordinalMonth_ = dropList(area, dialogUnits(152, 104, 62, 12), monthNames());

  endTitle_ = placed(new QLabel("Pattern End", area), dialogUnits(5, 122, 80, 10));
  endTitle_->setFont(boldLabelFont());
  endChoices_ = new QButtonGroup(this);
  const char* const endTexts[3] = {"Does not end", "Ends after", "Ends on"};
  const int endY[3] = {135, 150, 166};
  for (int i = 0; i < 3; ++i) {
    ends_[static_cast<std::size_t>(i)] = placed(new QRadioButton(endTexts[i], area), dialogUnits(23, endY[i], 62, 10));
    endChoices_->addButton(ends_[static_cast<std::size_t>(i)], i);
  }
  count_ = numberEdit(area, dialogUnits(72, 149, 18, 11));
  count_->raise();
  occurrences_ = placed(new ClickableLabel("occurrences", area), dialogUnits(93, 150, 50, 8));
  auto* picker = placed(new widgets::CFlatDateTimeCtrl(area), dialogUnits(66, 165, 132, 12));
  picker->SetColors(kFieldBorder, kFieldBackground, kDropButton);
  endDate_ = picker;
  endDate_->raise();
  endDate_->setLocale(reminderDateLocale());
  endDate_->setDisplayFormat("dddd, MMMM dd, yyyy");
  endDate_->setCalendarPopup(true);

  QPushButton* ok = makeDialogButton(area, "OK", widgets::IDB_BUTTON_OK, dialogUnits(55, 189, 41, 15));
  QPushButton* cancel = makeDialogButton(area, "Cancel", widgets::IDB_BUTTON_CANCEL, dialogUnits(126, 188, 41, 15));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &CRecurrenceDlg::OnOK);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(set_, &QRadioButton::clicked, this, &CRecurrenceDlg::ShowRecurrenceControls);
  connect(reset_, &QRadioButton::clicked, this, &CRecurrenceDlg::ShowRecurrenceControls);

  // Rows follow their controls.
  connect(dayText_, &ClickableLabel::clicked, this, [this] { chooseMonthMode(0); });
  connect(dayOf_, &ClickableLabel::clicked, this, [this] { chooseMonthMode(0); });
  connect(day_, &QLineEdit::textEdited, this, [this] { chooseMonthMode(0); });
  connect(ordinalOf_, &ClickableLabel::clicked, this, [this] { chooseMonthMode(1); });
  connect(occurrences_, &ClickableLabel::clicked, this, [this] { chooseEnd(1); });
  connect(count_, &QLineEdit::textEdited, this, [this] { chooseEnd(1); });
  for (QWidget* watched : std::initializer_list<QWidget*>{dayMonth_, ordinal_, ordinalDay_, ordinalMonth_, endDate_}) {
    watched->installEventFilter(this);
  }
  setRule(rule_);
}

bool CRecurrenceDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress) {
    if (watched == dayMonth_) chooseMonthMode(0);
    if (watched == ordinal_ || watched == ordinalDay_ || watched == ordinalMonth_) chooseMonthMode(1);
    if (watched == endDate_) chooseEnd(2);
  }
  return QDialog::eventFilter(watched, event);
}

void CRecurrenceDlg::paintEvent(QPaintEvent* event) {
  widgets::CPaintedDialog::paintEvent(event);
  // The border of an edit shows only while the edit does.
  QPainter painter(this);
  for (QLineEdit* edit : {interval_, day_, count_}) {
    if (edit->isVisible()) widgets::DrawControlBorder(this, edit, painter, kFieldBorder);
  }
}

void CRecurrenceDlg::setRule(const RecurrenceRule& rule) {
  rule_ = rule;
  RuleToControls();
}

int CRecurrenceDlg::monthMode() const { return monthModes_->checkedId() == 1 ? 1 : 0; }
int CRecurrenceDlg::endChoice() const { return std::max(0, endChoices_->checkedId()); }

void CRecurrenceDlg::chooseMonthMode(int mode) { (mode == 1 ? onOrdinal_ : onDay_)->setChecked(true); }
void CRecurrenceDlg::chooseEnd(int end) { ends_[static_cast<std::size_t>(end)]->setChecked(true); }

void CRecurrenceDlg::RuleToControls() {
  (rule_.enabled == 1 ? set_ : reset_)->setChecked(true);
  patterns_[rule_.pattern <= 3 ? rule_.pattern : 0]->setChecked(true);
  interval_->setText(QString::number(rule_.interval % 1000));
  for (int i = 0; i < 7; ++i) weekdays_[static_cast<std::size_t>(i)]->setChecked(rule_.weekdays[static_cast<std::size_t>(i)] == 1);
  chooseMonthMode(rule_.monthMode == 1 ? 1 : 0);
  day_->setText(QString::number(rule_.dayOfMonth % 1000));
  dayMonth_->setCurrentIndex(rule_.dayMonth < 12 ? rule_.dayMonth : 0);
  ordinal_->setCurrentIndex(rule_.ordinal < 5 ? rule_.ordinal : 0);
  ordinalDay_->setCurrentIndex(rule_.ordinalDay < 8 ? rule_.ordinalDay : 0);
  ordinalMonth_->setCurrentIndex(rule_.ordinalMonth < 12 ? rule_.ordinalMonth : 0);
  chooseEnd(rule_.endKind <= 2 ? rule_.endKind : 0);
  count_->setText(QString::number(rule_.endCount % 1000));
  const QDate end(rule_.endDate.year, rule_.endDate.month, rule_.endDate.day);
  endDate_->setDate(end.isValid() ? end : QDate::currentDate());
  ShowRecurrenceControls();
}

void CRecurrenceDlg::ShowRecurrenceControls() {
  const bool recurs = set_->isChecked();
  for (QWidget* child : clientWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (child == set_ || child == reset_ || qobject_cast<QPushButton*>(child) != nullptr) continue;
    if (qobject_cast<QLabel*>(child) != nullptr && static_cast<QLabel*>(child)->text() == "Recurrence") continue;
    child->setVisible(recurs);
  }
  if (recurs) ShowPatternControls();
  update();
}

void CRecurrenceDlg::ShowPatternControls() {
  int pattern = 0;
  for (int i = 0; i < 4; ++i) {
    if (patterns_[static_cast<std::size_t>(i)]->isChecked()) pattern = i;
  }
  static const char* const kUnits[4] = {"Day(s)", "Week(s)", "Month(s)", "Year(s)"};
  unit_->setText(kUnits[pattern]);
  for (QCheckBox* box : weekdays_) box->setVisible(pattern == 1);
  for (QWidget* row : std::initializer_list<QWidget*>{onDay_, day_, dayText_, onOrdinal_, ordinal_, ordinalDay_}) {
    row->setVisible(pattern >= 2);
  }
  for (QWidget* month : std::initializer_list<QWidget*>{dayOf_, dayMonth_, ordinalOf_, ordinalMonth_}) {
    month->setVisible(pattern == 3);
  }
  update();
}

void CRecurrenceDlg::OnOK() {
  int interval = 0;
  int day = 0;
  int count = 0;
  for (auto [edit, value] : {std::pair{interval_, &interval}, std::pair{day_, &day}, std::pair{count_, &count}}) {
    if (!readNumber(edit, *value)) {
      showReminderBox("Please enter an integer.");
      edit->setFocus();
      return;
    }
  }
  if (endDate_->date().year() >= 2035) {
    showReminderBox("Please specify a end date before year 2035.");
    endDate_->setFocus();
    return;
  }
  int pattern = 0;
  for (int i = 0; i < 4; ++i) {
    if (patterns_[static_cast<std::size_t>(i)]->isChecked()) pattern = i;
  }
  // A rule that recurs needs a step forward, and a day number a month has.
  if (set_->isChecked() && interval == 0) {
    showReminderBox("Please enter an interval of 1 or more.");
    interval_->setFocus();
    return;
  }
  // A rule that ends after its occurrences needs at least one of them: after
  // none it would never go off.
  if (set_->isChecked() && endChoice() == 1 && count == 0) {
    showReminderBox("Please enter a number of occurrences of 1 or more.");
    count_->setFocus();
    return;
  }
  if (set_->isChecked() && pattern >= 2 && monthMode() == 0 && (day < 1 || day > 31)) {
    showReminderBox("Please enter a day of the month from 1 to 31.");
    day_->setFocus();
    return;
  }
  rule_.enabled = set_->isChecked() ? 1 : 0;
  rule_.pattern = static_cast<std::uint16_t>(pattern);
  rule_.interval = static_cast<std::uint16_t>(interval);
  for (int i = 0; i < 7; ++i) rule_.weekdays[static_cast<std::size_t>(i)] = weekdays_[static_cast<std::size_t>(i)]->isChecked() ? 1 : 0;
  rule_.monthMode = static_cast<std::uint16_t>(monthMode());
  rule_.dayOfMonth = static_cast<std::uint16_t>(day);
  rule_.dayMonth = static_cast<std::uint16_t>(dayMonth_->currentIndex());
  rule_.ordinal = static_cast<std::uint16_t>(ordinal_->currentIndex());
  rule_.ordinalDay = static_cast<std::uint16_t>(ordinalDay_->currentIndex());
  rule_.ordinalMonth = static_cast<std::uint16_t>(ordinalMonth_->currentIndex());
  rule_.endKind = static_cast<std::uint16_t>(endChoice());
  rule_.endCount = static_cast<std::uint16_t>(count);
  rule_.endDate = systemDate(endDate_->date());
  accept();
}

CReminderActionDlg::CReminderActionDlg(QWidget* parent) : widgets::CPaintedDialog(parent) {
  setWindowTitle("Set Action");
  setFont(widgets::dialogFont());
  setClientSize(dialogUnits(0, 0, 122, 79).size());
  QWidget* const area = clientWidget();
  auto* title = placed(new QLabel("Action", area), dialogUnits(6, 6, 60, 10));
  title->setFont(boldLabelFont());
  show_ = placed(new QCheckBox("&Show Reminder", area), dialogUnits(23, 20, 80, 10));
  beep_ = placed(new QCheckBox("&Beep", area), dialogUnits(23, 35, 80, 10));
  QPushButton* ok = makeDialogButton(area, "OK", widgets::IDB_BUTTON_OK, dialogUnits(13, 55, 41, 15));
  QPushButton* cancel = makeDialogButton(area, "Cancel", widgets::IDB_BUTTON_CANCEL, dialogUnits(67, 55, 41, 15));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &CReminderActionDlg::OnOK);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  setAction(action_);
}

void CReminderActionDlg::setAction(const ReminderAction& action) {
  action_ = action;
  show_->setChecked(action.show == 1);
  beep_->setChecked(action.beep == 1);
}

void CReminderActionDlg::OnOK() {
  action_.show = show_->isChecked() ? 1 : 0;
  action_.beep = beep_->isChecked() ? 1 : 0;
  accept();
}

}  // namespace quorix::reminders::windows

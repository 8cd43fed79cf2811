// The reminder windows offscreen: the dialogs' refusals and the store's
// results they show, the reminders window over a real store, and alarm
// pop-ups for due reminders. Each test saves what it shows under
// build/screenshots/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QTest>
#include <deque>

#include "Client/Quorix/reminders/list_columns.h"
#include "Client/Quorix/reminders/reminder_scheduler.h"
#include "Client/Quorix/reminders/reminder_test_support.h"
#include "Client/Quorix/reminders/windows/alarm_window.h"
#include "Client/Quorix/reminders/windows/recurrence_dialog.h"
#include "Client/Quorix/reminders/windows/reminder_dialog.h"
#include "Client/Quorix/reminders/windows/reminder_list_view.h"
#include "Client/Quorix/reminders/windows/reminders_frame.h"
#include "Client/Quorix/reminders/windows/reminders_window_manager.h"
#include "Client/Quorix/reminders/windows/windows_support.h"
#include "Client/Quorix/settings/client_profile.h"
#include "Client/Quorix/settings/message_boxes.h"
#include "Client/Quorix/widgets/dialog_painting.h"
#include "Client/Quorix/widgets/flex_grid.h"
#include "Client/Quorix/widgets/pixel_expectations.h"
#include "Client/Quorix/widgets/qt_test_application.h"
#include "Client/Quorix/widgets/screenshots.h"
#include "Client/Quorix/widgets/window_message.h"
#include "Platform/files/file_io.h"
#include "Platform/settings/settings_store.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::reminders::windows {
namespace {

using store_code::kOpened, store_code::kTypeAdded, store_code::kReminderAdded, store_code::kRemindersRead;
using testing::at;

// Records every box and answers with the queued answers, else the default.
class RecordingBoxes final : public platform::MessageBoxPresenter {
 public:
  platform::MessageBoxAnswer show(std::string_view text, std::string_view caption,
                                  const platform::MessageBoxStyle& style) override {
    texts.emplace_back(text);
    EXPECT_EQ(caption, "Quorix");
    if (!answers.empty()) {
      const auto answer = answers.front();
      answers.pop_front();
      return answer;
    }
    return platform::defaultAnswer(style);
  }
  std::vector<std::string> texts;
  std::deque<platform::MessageBoxAnswer> answers;
};

void saveScreenshot(QWidget& widget, const char* name) {
  QApplication::processEvents();
  EXPECT_TRUE(widgets::saveScreenshot(widget, name)) << name;
}

// The owner of the window manager: records the window messages it gets.
class RecordingOwner final : public QObject {
 public:
  bool event(QEvent* e) override {
    if (auto* message = dynamic_cast<widgets::WindowMessageEvent*>(e)) {
      received.emplace_back(message->message(), message->wParam());
      return true;
    }
    return QObject::event(e);
  }
  std::vector<std::pair<int, std::intptr_t>> received;
};

void settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

class ReminderWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    widgets::testApplication();
    client::setMessageBoxPresenter(&boxes_);
    ASSERT_EQ(store_.Open("Reminders"), kOpened);
  }
  void TearDown() override {
    setDialogRunner(nullptr);
    client::setMessageBoxPresenter(nullptr);
    store_.Close();
  }
  void addType(const char* name) {
    ReminderTypeRecord type;
    type.name = name;
    ASSERT_EQ(store_.AddType(&type), kTypeAdded);
  }
  std::uint32_t addReminder(const char* type, const char* name, const SystemTime& start,
                            const std::function<void(ReminderRecord&)>& more = nullptr) {
    ReminderTypeRecord t;
    t.name = type;
    ReminderRecord r;
    r.name = name;
    r.note = std::string("About ") + name;
    r.start = start;
    if (more) more(r);
    EXPECT_EQ(store_.AddReminder(&t, &r), kReminderAdded);
    return r.id;
  }

  RecordingBoxes boxes_;
  quorix::testing::TempFolder dir_{"qx_reminder_windows"};
  CReminderStore store_{dir_.path()};
};

TEST_F(ReminderWindowsTest, RecurrenceDialogShowsThePatternsControls) {
  CRecurrenceDlg dialog;
  dialog.show();
  EXPECT_TRUE(dialog.resetButton()->isChecked());
  EXPECT_FALSE(dialog.patternButton(0)->isVisible());
  EXPECT_FALSE(dialog.intervalEdit()->isVisible());
  dialog.setButton()->click();
  EXPECT_TRUE(dialog.intervalEdit()->isVisible());
  EXPECT_EQ(dialog.unitLabel()->text(), "Day(s)");
  struct Case {
    int pattern;
    const char* unit;
    bool weekdays, rows, months;
  } cases[] = {{1, "Week(s)", true, false, false},
               {2, "Month(s)", false, true, false},
               {3, "Year(s)", false, true, true},
               {0, "Day(s)", false, false, false}};
  for (const Case& c : cases) {
    dialog.patternButton(c.pattern)->click();
    EXPECT_EQ(dialog.unitLabel()->text(), c.unit) << c.pattern;
    EXPECT_EQ(dialog.weekdayBox(3)->isVisible(), c.weekdays) << c.pattern;
    EXPECT_EQ(dialog.dayEdit()->isVisible(), c.rows) << c.pattern;
    EXPECT_EQ(dialog.ordinalList()->isVisible(), c.rows) << c.pattern;
    EXPECT_EQ(dialog.dayMonthList()->isVisible(), c.months) << c.pattern;
    if (c.pattern == 1) saveScreenshot(dialog, "recurrence_dialog_weekly");
  }
  dialog.patternButton(3)->click();
  saveScreenshot(dialog, "recurrence_dialog_yearly");
  // Rows follow their controls; a weekday box changes neither choice.
  dialog.ordinalDayList()->setFocus();
  QApplication::processEvents();
  dialog.ordinalDayList()->setFocus();
  EXPECT_EQ(dialog.monthMode(), 1);
  QTest::keyClicks(dialog.dayEdit(), "7");
  EXPECT_EQ(dialog.monthMode(), 0);
  QTest::keyClicks(dialog.countEdit(), "4");
  EXPECT_EQ(dialog.endChoice(), 1);
}

TEST_F(ReminderWindowsTest, RecurrenceDialogRefusals) {
  struct Case {
    const char* name;
    std::function<void(CRecurrenceDlg&)> change;
    const char* message;  // empty: accepted
  } cases[] = {
      {"interval 0", [](CRecurrenceDlg& d) { d.intervalEdit()->setText("0"); }, "Please enter an interval of 1 or more."},
      {"empty interval", [](CRecurrenceDlg& d) { d.intervalEdit()->setText(""); }, "Please enter an integer."},
      {"day 0", [](CRecurrenceDlg& d) {
         d.patternButton(2)->click();
         d.dayEdit()->setText("0");
       }, "Please enter a day of the month from 1 to 31."},
      {"day 32", [](CRecurrenceDlg& d) {
         d.patternButton(3)->click();
         d.dayEdit()->setText("32");
       }, "Please enter a day of the month from 1 to 31."},
      {"end date in 2035", [](CRecurrenceDlg& d) { d.endDatePicker()->setDate(QDate(2035, 1, 1)); },
       "Please specify a end date before year 2035."},
      {"day 32 is not looked at weekly", [](CRecurrenceDlg& d) {
         d.patternButton(1)->click();
         d.dayEdit()->setText("32");
       }, ""},
      {"interval 0 under Reset", [](CRecurrenceDlg& d) {
         d.resetButton()->click();
         d.intervalEdit()->setText("0");
       }, ""},
  };
  for (const Case& c : cases) {
    RecurrenceRule rule;
    rule.enabled = 1;
    rule.endDate = at(2026, 5, 1);
    CRecurrenceDlg dialog;
    dialog.setRule(rule);
    boxes_.texts.clear();
    c.change(dialog);
    dialog.OnOK();
    if (*c.message) {
      EXPECT_EQ(boxes_.texts, std::vector<std::string>{c.message}) << c.name;
      EXPECT_EQ(dialog.result(), QDialog::Rejected) << c.name;
      EXPECT_EQ(dialog.rule().enabled, 1) << c.name;
    } else {
      EXPECT_TRUE(boxes_.texts.empty()) << c.name;
      EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.name;
    }
  }
  // OK under Reset keeps every other field as the controls hold it.
  RecurrenceRule rule;
  rule.enabled = 1;
  rule.pattern = 2;
  rule.dayOfMonth = 15;
  rule.endDate = at(2026, 5, 1);
  CRecurrenceDlg dialog;
  dialog.setRule(rule);
  dialog.resetButton()->click();
  dialog.OnOK();
  EXPECT_EQ(dialog.rule().enabled, 0);
  EXPECT_EQ(dialog.rule().pattern, 2);
  EXPECT_EQ(dialog.rule().dayOfMonth, 15);
  EXPECT_EQ(testing::text(dialog.rule().endDate), "2026-05-01 00:00:00");
}

// "Ends after" with no occurrence would never go off: refused as the user
// sets it, with clicks and typing, like an interval of 0.
TEST_F(ReminderWindowsTest, EndingAfterNoOccurrenceIsRefused) {
  RecurrenceRule rule;
  rule.endDate = at(2026, 5, 1);
  CRecurrenceDlg dialog;
  dialog.setRule(rule);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  const auto radio = [&](const QString& text) -> QRadioButton* {
    for (QRadioButton* button : dialog.findChildren<QRadioButton*>()) {
      if (button->text() == text) return button;
    }
    return nullptr;
  };
  QPushButton* ok = nullptr;
  for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
    if (button->text() == "OK") ok = button;
  }
  ASSERT_NE(ok, nullptr);
  const auto clickOn = [](QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(6, widget->height() / 2));
  };
  clickOn(dialog.setButton());
  clickOn(radio("Ends after"));
  ASSERT_EQ(dialog.endChoice(), 1);
  QLineEdit* count = dialog.countEdit();
  QTest::mouseClick(count, Qt::LeftButton);
  QTest::keyClick(count, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(count, "0");
  QTest::mouseClick(ok, Qt::LeftButton);
  EXPECT_EQ(boxes_.texts, std::vector<std::string>{"Please enter a number of occurrences of 1 or more."});
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  saveScreenshot(dialog, "recurrence_dialog_ends_after_none");
  QTest::keyClick(count, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(count, "3");
  QTest::mouseClick(ok, Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.rule().endKind, 1);
  EXPECT_EQ(dialog.rule().endCount, 3);
  EXPECT_EQ(boxes_.texts.size(), 1u);
}

TEST_F(ReminderWindowsTest, ActionDialog) {
  CReminderActionDlg dialog;
  dialog.setAction(ReminderAction{0, 1});
  EXPECT_FALSE(dialog.showBox()->isChecked());
  EXPECT_TRUE(dialog.beepBox()->isChecked());
  dialog.showBox()->setChecked(true);
  dialog.beepBox()->setChecked(false);
  dialog.OnOK();
  EXPECT_EQ(dialog.action(), (ReminderAction{1, 0}));
  saveScreenshot(dialog, "action_dialog");
}

TEST_F(ReminderWindowsTest, TypeDialogShowsTheStoresRefusals) {
  addType("Work");
  addType("Home");
  CReminderTypeDlg added(&store_);
  added.nameEdit()->setText("  \t ");
  added.OnOK();
  added.nameEdit()->setText(" work ");
  added.OnOK();
  added.nameEdit()->setText("  Birthdays ");
  added.OnOK();
  EXPECT_EQ(added.result(), QDialog::Accepted);
  EXPECT_EQ(added.record().name, "Birthdays");
  EXPECT_EQ(boxes_.texts,
            (std::vector<std::string>{"Please specify a reminder type.", "Reminder type already exists"}));

  boxes_.texts.clear();
  CReminderTypeDlg renamed(&store_);
  renamed.setMode(1);
  ReminderTypeRecord work;
  work.name = "Work";
  renamed.setRecord(work);
  EXPECT_EQ(renamed.nameEdit()->text(), "Work");
  EXPECT_EQ(renamed.windowTitle(), "Modify Reminder Type");
  renamed.nameEdit()->setText("HOME");
  renamed.OnOK();
  EXPECT_EQ(boxes_.texts, std::vector<std::string>{"Reminder type already exists"});
  EXPECT_EQ(renamed.record().name, "Work");  // the refused rename left the record as it was
  EXPECT_NE(renamed.result(), QDialog::Accepted);
  renamed.nameEdit()->setText("Office");
  renamed.OnOK();
  EXPECT_EQ(renamed.result(), QDialog::Accepted);
  EXPECT_EQ(renamed.record().name, "Office");
  renamed.show();
  saveScreenshot(renamed, "type_dialog");
}

TEST_F(ReminderWindowsTest, ReminderDialogStoresAndShowsTheStoresResults) {
  addType("Work");
  CReminderDlg dialog(&store_, "Work");
  ReminderRecord fresh;
  fresh.start = at(2026, 3, 10, 9, 30);
  dialog.setRecord(fresh);
  EXPECT_EQ(dialog.nameEdit()->text(), "New Reminder");
  EXPECT_EQ(dialog.noteEdit()->toPlainText(), "Note");
  EXPECT_EQ(dialog.advanceEdit()->text(), "0");
  EXPECT_EQ(dialog.advanceUnitList()->currentText(), "Minutes");
  EXPECT_EQ(dialog.durationEdit()->text(), "30");
  EXPECT_EQ(dialog.recurrenceText()->text(), "No recurrence");
  EXPECT_EQ(dialog.actionText()->text(), "Show reminder and beep");
  EXPECT_EQ(dialog.datePicker()->text(), "Tuesday, March 10, 2026");
  EXPECT_EQ(dialog.timePicker()->text(), "09:30 AM");
  dialog.show();
  saveScreenshot(dialog, "reminder_dialog");

  // The recurrence dialog opens recurring and ending on the start day.
  setDialogRunner([](QDialog& opened) {
    auto* recurrence = qobject_cast<CRecurrenceDlg*>(&opened);
    EXPECT_NE(recurrence, nullptr);
    if (recurrence == nullptr) return int(QDialog::Rejected);
    EXPECT_TRUE(recurrence->setButton()->isChecked());
    EXPECT_EQ(recurrence->endDatePicker()->date(), QDate(2026, 3, 10));
    recurrence->patternButton(1)->click();
    recurrence->weekdayBox(2)->setChecked(true);
    recurrence->OnOK();
    return recurrence->result();
  });
  dialog.OnSetRecurrence();
  EXPECT_EQ(dialog.recurrenceText()->text().toStdString(), "Every week on Tuesday");

  dialog.datePicker()->setDate(QDate(2035, 1, 2));
  dialog.OnOK();
  EXPECT_EQ(boxes_.texts.back(), "Please specify a start date before year 2035.");
  dialog.datePicker()->setDate(QDate(2026, 3, 10));
  dialog.advanceEdit()->setText("");
  dialog.OnOK();
  EXPECT_EQ(boxes_.texts.back(), "Please enter an integer.");
  dialog.advanceEdit()->setText("15");
  dialog.nameEdit()->setText("Stand-up");
  dialog.OnOK();
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  const std::uint32_t id = dialog.record().id;
  ASSERT_NE(id, 0u);

  CReminderDlg nowhere(&store_, "Gone");
  nowhere.OnOK();
  EXPECT_EQ(boxes_.texts.back(), "Reminder type does not exist");
  EXPECT_NE(nowhere.result(), QDialog::Accepted);
  EXPECT_EQ(nowhere.record().id, 0u);
}

TEST_F(ReminderWindowsTest, RemindersWindowListsTheLastTypeAndEditsTypes) {
  addType("Work");
  addType("Home");
  addReminder("Home", "Water the plants", at(2026, 3, 10, 18, 0), [](ReminderRecord& r) {
    r.recurrence.enabled = 1;
    r.recurrence.pattern = 1;
    r.recurrence.weekdays = {0, 1, 0, 0, 1, 0, 0};
  });
  addReminder("Home", "Call the bank", at(2026, 3, 11, 9, 30), [](ReminderRecord& r) {
    r.hasFired = 1;
    r.advanceAmount = 15;
  });
  addReminder("Home", "Dentist", at(2026, 4, 2, 14, 15), [](ReminderRecord& r) {
    r.advanceAmount = 1;
    r.advanceUnit = 2;
    r.recurrence.enabled = 1;
    r.recurrence.pattern = 3;
    r.recurrence.monthMode = 1;
    r.recurrence.ordinal = 4;
    r.recurrence.ordinalDay = 0;
    r.recurrence.ordinalMonth = 2;
    r.recurrence.endKind = 1;
    r.recurrence.endCount = 5;
  });
  CReminderFrameWnd window(&store_);
  window.setGeometry(50, 50, 1000, 460);
  window.show();
  settle();
  EXPECT_EQ(window.selectedTypeName, "Home");
  CReminderRightView* list = window.listView();
  ASSERT_EQ(list->Rows(), 4);
  EXPECT_EQ(list->Text(0, 0), "   Name");
  EXPECT_EQ(list->Text(1, 0), "    Water the plants");
  EXPECT_EQ(list->Text(1, 1), "Tue, Mar 10, 2026 06:00 PM");
  EXPECT_EQ(list->Text(1, 4), "Every week on Monday, Thursday");
  EXPECT_EQ(list->Text(2, 2), "15 Minutes");
  EXPECT_EQ(list->Text(3, 3), "30 Minutes");
  EXPECT_EQ(list->Text(3, 4), "Every year on last Sunday of March, till 5 occurrence(s)");
  EXPECT_EQ(list->RowData(2), 2u);
  // The grid's look: a bold header in purple on the header colour, data in
  // dark blue on the list colour, the row pictures, the selected row, and
  // columns that fill the grid's width.
  widgets::CMSFlexGrid* grid = list->grid();
  const auto header = grid->LookOf(0, 1);
  EXPECT_TRUE(header.bold);
  EXPECT_EQ(header.foreColour, 0x7F007Fu);
  EXPECT_EQ(header.backColour, 0xF7DFD6u);
  const auto cell = grid->LookOf(2, 1);
  EXPECT_FALSE(cell.bold);
  EXPECT_EQ(cell.foreColour, 0xA00000u);
  EXPECT_EQ(cell.backColour, 0xFFF0EFu);
  EXPECT_EQ(cell.alignment, widgets::flexAlignLeftCenter);
  EXPECT_TRUE(grid->LookOf(1, 0).hasPicture);   // recurring
  EXPECT_TRUE(grid->LookOf(2, 0).hasPicture);   // one-time, gone off
  EXPECT_FALSE(grid->LookOf(1, 1).hasPicture);
  EXPECT_EQ(list->Row(), 1);
  int widths = 0;
  for (int col = 0; col < 5; ++col) widths += grid->twipsToPixelsX(grid->GetColWidth(col));
  EXPECT_NEAR(widths, grid->viewport()->width() + 2, 3);
  // The recurrence texts are cut at their share of the width while the
  // advance and duration have room: the two give it up and still show
  // their texts whole.
  const auto shares = ReminderColumnTwips(grid->viewport()->width(), 1440.0 / grid->logicalDpiX());
  EXPECT_GT(grid->GetColWidth(4), shares[4]);
  EXPECT_LT(grid->GetColWidth(2), shares[2]);
  for (long row = 0; row < grid->GetRows(); ++row) {
    for (int col : {1, 2, 3}) EXPECT_EQ(grid->CutText(row, col), "") << row << ", " << col;
  }
  {
    const QRect duration = grid->visualRect(grid->model()->index(0, 3));
    const QImage shown = grid->viewport()->grab().toImage();
    EXPECT_EQ(widgets::toColorRef(shown.pixelColor(duration.right() - 2, duration.center().y())), 0xD5AAAAu);
    const QRect second = grid->visualRect(grid->model()->index(1, 3));
    EXPECT_EQ(widgets::toColorRef(shown.pixelColor(second.right() - 2, second.center().y())), 0xFFF0EFu);
  }
  // The tree shows its picture at the bottom right on white.
  EXPECT_FALSE(window.typeView()->tree()->bkImage().isNull());
  EXPECT_EQ(window.typeView()->tree()->bkPlacement(), widgets::TBK_BOTTOMRIGHT);
  saveScreenshot(window, "reminders_window");

  // The root selected: the type buttons ask for a type, the list empties.
  window.typeView()->tree()->setCurrentItem(window.typeView()->root());
  settle();
  EXPECT_EQ(window.selectedTypeName, "");
  EXPECT_EQ(list->Rows(), 2);
  EXPECT_EQ(list->RowData(1), 0u);
  window.typeView()->OnModifyType();
  window.typeView()->OnDeleteType();
  list->OnNewReminder();
  EXPECT_EQ(boxes_.texts, (std::vector<std::string>{"Please choose a reminder type to modify.",
                                                    "Please choose a reminder type to delete.",
                                                    "Please choose a reminder type."}));

  // Deleting "Home", which holds reminders: No keeps it, Yes deletes it and
  // selects the type before it.
  boxes_.texts.clear();
  QTreeWidgetItem* home = window.typeView()->root()->child(1);
  window.typeView()->tree()->setCurrentItem(home);
  settle();
  boxes_.answers = {platform::MessageBoxAnswer::No};
  window.typeView()->OnDeleteType();
  EXPECT_EQ(window.typeView()->root()->childCount(), 2);
  boxes_.answers = {platform::MessageBoxAnswer::Yes};
  window.typeView()->OnDeleteType();
  settle();
  ASSERT_EQ(window.typeView()->root()->childCount(), 1);
  EXPECT_EQ(window.selectedTypeName, "Work");
  ASSERT_EQ(boxes_.texts.size(), 2u);
  EXPECT_EQ(boxes_.texts[0],
            "Reminder type 'Home' contains one or more reminders.\nAll the reminders under this type will also be "
            "deleted.\nDo you want to continue delete?");

  // A rename through the dialog keeps the item selected.
  setDialogRunner([](QDialog& opened) {
    auto* type = qobject_cast<CReminderTypeDlg*>(&opened);
    if (type == nullptr) return int(QDialog::Rejected);
    type->nameEdit()->setText("Office");
    type->OnOK();
    return type->result();
  });
  window.typeView()->OnModifyType();
  EXPECT_EQ(window.typeView()->root()->child(0)->text(0), "Office");
  EXPECT_EQ(window.selectedTypeName, "Office");
}

// Every reminder dialog paints its caption and border: the blue border at
// its edges, the white caption band, the round close button (a click on it
// cancels) and the client fill.
TEST_F(ReminderWindowsTest, EveryReminderDialogPaintsItsCaptionAndBorder) {
  addType("Work");
  struct Case {
    const char* name;
    std::function<std::unique_ptr<widgets::CPaintedDialog>()> make;
  } cases[] = {
      {"recurrence", [] { return std::make_unique<CRecurrenceDlg>(); }},
      {"action", [] { return std::make_unique<CReminderActionDlg>(); }},
      {"reminder", [this] { return std::make_unique<CReminderDlg>(&store_, "Work"); }},
      {"type", [this] { return std::make_unique<CReminderTypeDlg>(&store_); }},
  };
  const widgets::CaptionMetrics m = widgets::dialogCaptionMetrics();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto dialog = c.make();
    dialog->show();
    settle();
    const QImage image = dialog->grab().toImage();
    const int w = image.width();
    const int h = image.height();
    widgets::expectPixels(image, {{"top left border", 0, 0, 0xE39976},
                                  {"left border", 1, h / 2, 0xE39976},
                                  {"bottom border", w / 2, h - 1, 0xE39976},
                                  {"right border", w - 1, h / 2, 0xE39976},
                                  {"caption band", w / 2, m.fy + 1, 0xFFFFFF},
                                  {"client", w - m.fx - 2, h - m.fy - 2, 0xF7DFD6}});
    const QPoint close(w - m.fx - 10, m.fy + 10);
    // The blue disc above its white cross.
    const QColor disc = image.pixelColor(close - QPoint(0, 7));
    EXPECT_GT(disc.blue(), 150);
    EXPECT_LT(disc.red(), 140);
    widgets::HitTestDialogClose(dialog.get(), 0, dialog->mapToGlobal(close));
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());
  }
}

// The alarm pop-up paints its own frame; its red glyph dismisses it, the
// rest of the caption does not.
TEST_F(ReminderWindowsTest, AlarmPopUpPaintsItsFrameAndItsGlyphDismisses) {
  RecordingOwner owner;
  CRemindersWindowManager manager(&store_, &owner);
  auto copy = std::make_unique<ReminderRecord>();
  copy->name = "Pay the rent";
  copy->note = "Transfer before noon.";
  copy->fireTime = at(2026, 3, 2, 9, 0);
  copy->action = ReminderAction{1, 0};
  ASSERT_EQ(manager.ShowAlarm(std::move(copy)), 1);
  CReminderAlarmWnd* popup = manager.alarms().at(0);
  settle();
  ASSERT_EQ(popup->size(), QSize(400, 170));
  const QImage image = popup->grab().toImage();
  const widgets::CaptionMetrics m = widgets::frameCaptionMetrics();
  const int w = 400;
  const int h = 170;
  widgets::expectPixels(image, {{"border top left", 0, 0, 0xE39976},
                                {"border bottom right", w - 1, h - 1, 0xE39976},
                                {"border left", 1, 100, 0xE39976},
                                {"caption band", 200, 4, 0xFFFFFF},
                                {"gradient start", w - 94, 4, 0xFFFFFF},
                                {"white line left", 2, 100, 0xFFFFFF},
                                {"white line right", w - 3, 100, 0xFFFFFF},
                                {"white line bottom", 100, h - 3, 0xFFFFFF},
                                {"client", m.fx + 2, h - m.fy - 6, 0xF7DFD6}});
  // The gradient darkens towards the glyph; the glyph is red.
  const QColor late = image.pixelColor(w - 26, 4);
  EXPECT_LT(late.red(), 0xE8);
  EXPECT_GT(late.red(), 0xC6);
  const QColor glyph = image.pixelColor(w - 19, 12);
  EXPECT_GT(glyph.red(), 150);
  EXPECT_LT(glyph.green(), 110);
  // The title "Reminder" in the title colour at the caption's left.
  int titlePixels = 0;
  for (int y = 2; y < m.c + m.fy; ++y) {
    for (int x = m.fx + 1; x < 120; ++x) {
      const QColor p = image.pixelColor(x, y);
      if (p.blue() > 150 && p.red() < 120) ++titlePixels;
    }
  }
  EXPECT_GT(titlePixels, 20);
  EXPECT_EQ(popup->clientRect(), QRect(m.fx, m.c + m.fy, w - 2 * m.fx, h - m.c - 2 * m.fy));
  saveScreenshot(*popup, "alarm_popup_frame");

  EXPECT_FALSE(popup->closeGlyphHit(QPoint(w - 22, 2)));  // the glyph's pure red corner
  QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(150, 10));
  QApplication::processEvents();
  EXPECT_TRUE(owner.received.empty());
  ASSERT_TRUE(popup->closeGlyphHit(QPoint(w - 13, 10)));
  QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(w - 13, 10));
  QApplication::processEvents();
  ASSERT_EQ(owner.received.size(), 1u);
  EXPECT_EQ(owner.received[0].first, UM_ALARM_DISMISSED);
  EXPECT_EQ(owner.received[0].second, reinterpret_cast<std::intptr_t>(popup));
}

TEST_F(ReminderWindowsTest, ReminderListAddsModifiesAndDeletesRows) {
  addType("Work");
  CReminderFrameWnd window(&store_);
  window.resize(700, 400);
  window.show();
  settle();
  CReminderRightView* list = window.listView();
  ASSERT_EQ(list->Rows(), 2);
  EXPECT_EQ(list->RowData(1), 0u);
  // Enter on the empty row opens a new reminder; it reuses the empty row.
  setDialogRunner([](QDialog& opened) {
    auto* reminder = qobject_cast<CReminderDlg*>(&opened);
    if (reminder == nullptr) return int(QDialog::Rejected);
    reminder->nameEdit()->setText(reminder->windowTitle() == "New Reminder" ? "First" : "Renamed");
    reminder->OnOK();
    return reminder->result();
  });
  list->SetRow(1);
  QTest::keyClick(list->grid(), Qt::Key_Return);
  settle();
  ASSERT_EQ(list->Rows(), 2);
  EXPECT_EQ(list->Text(1, 0), "    First");
  list->OnNewReminder();
  ASSERT_EQ(list->Rows(), 3);
  EXPECT_EQ(list->Text(2, 0), "    First");
  list->OnOpenRow(2);
  EXPECT_EQ(list->Text(2, 0), "    Renamed");
  // A double click opens the row under the pointer.
  const QRect first = list->grid()->visualRect(list->grid()->model()->index(0, 1));
  QTest::mouseDClick(list->grid()->viewport(), Qt::LeftButton, {}, first.center());
  EXPECT_EQ(list->Text(1, 0), "    Renamed");
  EXPECT_EQ(list->Row(), 1);
  list->OnOpenRow(3);  // past the last row: nothing opens
  EXPECT_EQ(list->Rows(), 3);
  saveScreenshot(window, "reminders_window_two_rows");
  boxes_.answers = {platform::MessageBoxAnswer::Yes, platform::MessageBoxAnswer::Yes};
  list->SetRow(1);
  list->OnDeleteReminder();
  list->SetRow(1);
  list->OnDeleteReminder();
  ASSERT_EQ(list->Rows(), 2);
  EXPECT_EQ(list->RowData(1), 0u);
  EXPECT_EQ(boxes_.texts.back(), "Are you sure you want to delete the reminder 'Renamed' ?");
  list->SetRow(1);
  list->OnModifyReminder();
  EXPECT_EQ(boxes_.texts.back(), "Please choose a reminder to modify.");
  list->OnOpenRow(0);  // the header row opens nothing
}

// An alarm for a due reminder: the frame's handling of UM_REMINDER_DUE
// (show, count, refresh) and of the pop-up's dismissal.
class AlarmFrame final : public ReminderFrame {
 public:
  void PostReminderDue(int, std::unique_ptr<ReminderRecord> copy) override { due.push_back(std::move(copy)); }
  void ShowReminderMessage(const std::string& text) override { messages.push_back(text); }
  std::vector<std::unique_ptr<ReminderRecord>> due;
  std::vector<std::string> messages;
};

TEST_F(ReminderWindowsTest, AlarmPopUpForADueReminderIsDismissedAndCountedOnce) {
  store_.Close();
  platform::FakeClock clock(0, platform::namedZone("Europe/Berlin"), TimeZoneInformation{});
  ASSERT_TRUE(clock.setLocalTime(at(2026, 3, 10, 9, 30)).ok());
  CReminderStore store(dir_.path(), clock);
  AlarmFrame frame;
  ReminderScheduler scheduler(store, frame);
  scheduler.OnFrameCreated();
  ReminderTypeRecord work;
  work.name = "Work";
  ASSERT_EQ(store.AddType(&work), kTypeAdded);
  ReminderRecord stand;
  stand.name = "Stand-up meeting";
  stand.note = "Room 4, bring the release notes.";
  stand.start = at(2026, 3, 10, 9, 45);
  stand.advanceAmount = 15;
  stand.action = ReminderAction{1, 1};
  ASSERT_EQ(store.AddReminder(&work, &stand), kReminderAdded);

  RecordingOwner owner;
  const auto& posted = owner.received;
  CRemindersWindowManager manager(&store, &owner);
  scheduler.OnStartup();
  ASSERT_EQ(frame.due.size(), 1u);
  for (auto& copy : frame.due) {
    const ReminderRecord counted = *copy;
    manager.ShowAlarm(std::move(copy));
    scheduler.CountDue(counted);
    manager.RefreshRemindersWindow();
  }
  frame.due.clear();
  ASSERT_EQ(manager.alarms().size(), 1u);
  EXPECT_EQ(manager.beeps(), 1);
  CReminderAlarmWnd* popup = manager.alarms()[0];
  EXPECT_EQ(popup->windowTitle(), "Reminder");
  EXPECT_EQ(popup->titleLabel()->text(), "Stand-up meeting");
  EXPECT_EQ(popup->timeValue()->text(), "Tuesday, Mar 10, 2026, 09:30 AM");
  EXPECT_EQ(popup->noteText()->toPlainText(), "Room 4, bring the release notes.");
  EXPECT_TRUE(popup->isVisible());
  saveScreenshot(*popup, "alarm_popup");

  ReminderRecord stored;
  ASSERT_EQ(store.GetReminder(&work, stand.id, &stored), kRemindersRead);
  EXPECT_EQ(stored.occurrenceCount, 1);
  EXPECT_EQ(stored.hasFired, 1);
  // Later checks post nothing more.
  clock.advance(20);
  scheduler.OnCheckTimer();
  scheduler.OnRebuildTimer();
  scheduler.OnCheckTimer();
  EXPECT_TRUE(frame.due.empty());

  // OK asks the owner; the owner closes the pop-up and frees the resources.
  popup->okButton()->click();
  QApplication::processEvents();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].first, UM_ALARM_DISMISSED);
  EXPECT_EQ(manager.OnAlarmDismissed(reinterpret_cast<CReminderAlarmWnd*>(posted[0].second), 1), 1);
  EXPECT_TRUE(manager.alarms().empty());
  EXPECT_FALSE(manager.hasAlarmResources());
  // A second dismissal of the same pop-up finds nothing.
  EXPECT_EQ(manager.CloseAlarm(reinterpret_cast<CReminderAlarmWnd*>(posted[0].second)), 0);
  EXPECT_EQ(manager.OnAlarmDismissed(nullptr, 1), 0);
  EXPECT_TRUE(frame.messages.empty());
  scheduler.OnFrameDestroyed();
}

TEST_F(ReminderWindowsTest, AlarmActionsAndTheWindowsShowState) {
  RecordingOwner owner;
  CRemindersWindowManager manager(&store_, &owner);
  struct Case {
    ReminderAction action;
    std::size_t popups;
    int beeps;
  } cases[] = {{{0, 1}, 0, 1}, {{1, 0}, 1, 1}, {{0, 0}, 1, 1}, {{1, 1}, 2, 2}};
  for (const Case& c : cases) {
    auto copy = std::make_unique<ReminderRecord>();
    copy->action = c.action;
    EXPECT_EQ(manager.ShowAlarm(std::move(copy)), 1);
    EXPECT_EQ(manager.alarms().size(), c.popups);
    EXPECT_EQ(manager.beeps(), c.beeps);
  }
  EXPECT_EQ(manager.ShowAlarm(nullptr), 0);
  EXPECT_TRUE(manager.hasAlarmResources());
  // Closing the first of two leaves the resources; closing the last frees them.
  manager.OnAlarmDismissed(manager.alarms()[0], 1);
  EXPECT_TRUE(manager.hasAlarmResources());
  manager.OnAlarmDismissed(manager.alarms()[0], 1);
  EXPECT_FALSE(manager.hasAlarmResources());

  // The window: opened once, closed through the owner, its state kept.
  settings::SettingsStore settingsStore;
  settingsStore.open(dir_.path() + "/settings");
  client::Profile profile(&settingsStore);
  client::setApplicationProfile(&profile);
  EXPECT_EQ(manager.ShowRemindersWindow(), 1);
  EXPECT_EQ(manager.ShowRemindersWindow(), 0);
  ASSERT_NE(manager.window(), nullptr);
  EXPECT_EQ(manager.window()->windowTitle(), "Manage Reminders");
  manager.window()->showMaximized();
  manager.window()->close();  // the close button notifies the owner
  QApplication::processEvents();
  ASSERT_EQ(owner.received.size(), 1u);
  EXPECT_EQ(owner.received[0].first, UM_REMINDERS_WINDOW_CLOSED);
  EXPECT_EQ(owner.received[0].second, widgets::SC_CLOSE);
  EXPECT_NE(manager.window(), nullptr);
  EXPECT_EQ(manager.OnRemindersWindowClosed(), 1);
  EXPECT_EQ(manager.window(), nullptr);
  EXPECT_EQ(profile.GetProfileInt("WindowPos", "Reminder-showCmd", 0), 3);
  EXPECT_EQ(manager.ShowRemindersWindow(), 1);
  EXPECT_TRUE(manager.window()->isMaximized());
  manager.window()->showNormal();
  EXPECT_EQ(manager.OnRemindersWindowClosed(), 1);
  EXPECT_EQ(profile.GetProfileInt("WindowPos", "Reminder-showCmd", 0), 1);
  EXPECT_EQ(manager.RefreshRemindersWindow(), 1);
  client::setApplicationProfile(nullptr);
}

}  // namespace
}  // namespace quorix::reminders::windows

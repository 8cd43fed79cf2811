// The reminder windows on a real X display with a window manager (a private
// Xvfb with openbox), given real input as a person gives it (clicks and keys
// through the X test extension):
//   - Manage Reminders keeps the size it opened with while reminders with
//     long names are added through its buttons and dialogs, and every text
//     its list cuts (a long name, a recurrence) shows whole in its tip when
//     the pointer rests on it;
//   - a due reminder's pop-up wraps a long title beside its clock picture
//     instead of running under it;
//   - the tip that refuses a character in New Reminder stands within the
//     dialog.
// Without Xvfb, openbox and xdotool installed the tests are skipped.
// Pictures go to build/screenshots/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <QToolTip>

#include "Client/Quorix/reminders/reminder_test_support.h"
#include "Client/Quorix/reminders/windows/alarm_window.h"
#include "Client/Quorix/reminders/windows/reminder_dialog.h"
#include "Client/Quorix/reminders/windows/reminder_list_view.h"
#include "Client/Quorix/reminders/windows/reminders_frame.h"
#include "Client/Quorix/reminders/windows/reminders_window_manager.h"
#include "Client/Quorix/reminders/windows/windows_support.h"
#include "Client/Quorix/settings/message_boxes.h"
#include "Client/Quorix/widgets/cp1252_test_support.h"
#include "Client/Quorix/widgets/desktop_test.h"
#include "Client/Quorix/widgets/flex_grid.h"
#include "Client/Quorix/widgets/qt_test_wait.h"
#include "Client/Quorix/widgets/screenshots.h"
#include "Client/Quorix/widgets/shaped_button.h"
#include "Client/Quorix/widgets/window_message.h"
#include "Platform/testing/recorded_message_boxes.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::reminders::windows {
namespace {

using namespace store_code;
using testing::at;
using widgets::eventuallyInEventLoop;

// The most a wait on the desktop takes on a busy machine.
constexpr int kBusyMachineMs = 30'000;

// The window's tool button with this tip.
widgets::CShapedButton* toolButton(QWidget& window, const QString& tip) {
  for (auto* button : window.findChildren<widgets::CShapedButton*>()) {
    if (button->toolTip() == tip) return button;
  }
  ADD_FAILURE() << "no button " << tip.toStdString();
  return nullptr;
}

QPushButton* buttonNamed(QWidget& window, const QString& text) {
  for (auto* button : window.findChildren<QPushButton*>()) {
    if (button->text() == text) return button;
  }
  ADD_FAILURE() << "no button " << text.toStdString();
  return nullptr;
}

// The main frame's part for the pop-ups: a dismissal reaches the manager.
class DismissalOwner final : public QObject {
 public:
  CRemindersWindowManager* manager = nullptr;
  bool event(QEvent* e) override {
    auto* message = dynamic_cast<widgets::WindowMessageEvent*>(e);
    if (message == nullptr || message->message() != UM_ALARM_DISMISSED || manager == nullptr) {
      return QObject::event(e);
    }
    manager->OnAlarmDismissed(reinterpret_cast<CReminderAlarmWnd*>(message->wParam()), message->lParam());
    return true;
  }
};

class RemindersOnADesktop : public widgets::DesktopTest {
 protected:
  RemindersOnADesktop() : DesktopTest(widgets::managedDesktop(1280, 1024)) {}

  void SetUp() override {
    DesktopTest::SetUp();
    if (!onDesktop()) return;
    client::setMessageBoxPresenter(&boxes_);
    ASSERT_EQ(store_.Open("Reminders"), kOpened);
  }
  void TearDown() override {
    manager_.reset();
    setDialogRunner(nullptr);
    client::setMessageBoxPresenter(nullptr);
    store_.Close();
    QToolTip::hideText();
    QApplication::processEvents();
  }

  bool type(const QString& text) { return DesktopTest::type(text.toStdString(), 15); }

  // Shows a dialog and waits until the window manager has placed it where
  // the X server shows it and given it the keyboard.
  void showAndWait(QDialog& dialog) {
    dialog.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_TRUE(eventuallyInEventLoop([&] { return placedWhereItThinks(dialog); }))
        << "the dialog is not where it thinks it is: " << placeText(dialog) << " against " << dialog.geometry().x()
         << "," << dialog.geometry().y();
  }

  // Answers the next dialogs as a person does: a click into the name field,
  // its text selected with the keyboard and the name typed over it, then a
  // click on OK.
  void answerDialogsWithName(const QString& name) {
    setDialogRunner([this, name](QDialog& dialog) {
      QLineEdit* field = nullptr;
      if (auto* reminder = qobject_cast<CReminderDlg*>(&dialog)) field = reminder->nameEdit();
      if (auto* type = qobject_cast<CReminderTypeDlg*>(&dialog)) field = type->nameEdit();
      if (field == nullptr) return int(QDialog::Rejected);
      showAndWait(dialog);
      EXPECT_TRUE(click(field));
      EXPECT_TRUE(eventuallyInEventLoop([&] { return field->hasFocus(); })) << "the name field took no keys";
      EXPECT_TRUE(key("ctrl+a"));
      EXPECT_TRUE(type(name));
      EXPECT_TRUE(eventuallyInEventLoop([&] { return field->text() == name; })) << field->text().toStdString();
      EXPECT_TRUE(click(buttonNamed(dialog, "OK")));
      EXPECT_TRUE(eventuallyInEventLoop([&] { return !dialog.isVisible(); }, 10'000)) << "OK did not end the dialog";
      return dialog.result();
    });
  }

  void addReminder(const char* type, const char* name, const SystemTime& start,
                   const std::function<void(ReminderRecord&)>& more = nullptr) {
    testing::addReminder(store_, type, name, start, more);
  }

  CReminderFrameWnd* open() {
    manager_ = std::make_unique<CRemindersWindowManager>(&store_, nullptr);
    EXPECT_EQ(manager_->ShowRemindersWindow(), 1);
    CReminderFrameWnd* window = manager_->window();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    eventuallyInEventLoop([] { return false; }, 200);
    return window;
  }

  // What the screen shows around the window (tips included), as a person
  // sees it; true when the picture was written.
  bool saveScreen(QWidget& window, const QString& name) { return saveScreenAround(window, name, 20, 30, 20, 30); }

  // The window's width as the X server holds it.
  int widthOnScreen(QWidget& window) {
    const QRect place = placeOnScreen(window);
    EXPECT_FALSE(place.isEmpty());
    return place.width();
  }

  quorix::testing::RecordedMessageBoxes boxes_;
  quorix::testing::TempFolder dir_{"qx_reminders_desktop"};
  CReminderStore store_{dir_.path()};
  std::unique_ptr<CRemindersWindowManager> manager_;
};

// Reminders with long names added with the window's buttons and dialogs:
// the window keeps its width, and each text of the list reads whole, in its
// cell or in the tip under the resting pointer.
TEST_F(RemindersOnADesktop, TheWindowKeepsItsSizeAndLongTextsReadWhole) {
  addReminder("Finance", "Stand-up", at(2026, 9, 30, 9, 30), [](ReminderRecord& r) {
    r.recurrence.enabled = 1;
    r.recurrence.pattern = 1;
    r.recurrence.weekdays = {0, 1, 1, 1, 1, 1, 0};
  });
  CReminderFrameWnd* window = open();
  ASSERT_NE(window, nullptr);
  CReminderRightView* list = window->listView();
  ASSERT_TRUE(eventuallyInEventLoop([&] { return list->RowData(1) != 0; }));
  const int opened = widthOnScreen(*window);
  EXPECT_TRUE(widgets::saveScreenshot(*window, "reminders_desktop_opened"));

  const QString names[] = {"Quarterly review of the finance team in room 4",
                           "Send the signed contracts back to the lawyers before noon",
                           "Renew the parking permit"};
  int rows = 2;
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    answerDialogsWithName(name);
    ASSERT_TRUE(click(toolButton(*window, "New reminder")));
    ASSERT_TRUE(eventuallyInEventLoop([&] { return list->Rows() == rows + 1; }, 20'000)) << "no row added";
    ++rows;
    eventuallyInEventLoop([] { return false; }, 200);
    EXPECT_EQ(widthOnScreen(*window), opened) << "the window changed its width";
  }
  EXPECT_TRUE(widgets::saveScreenshot(*window, "reminders_desktop_long_names"));

  // Every cut text shows whole in its tip, the pointer resting on it.
  widgets::CMSFlexGrid* grid = list->grid();
  for (int row = 1; row < list->Rows(); ++row) {
    for (int col = 0; col < grid->GetCols(); ++col) {
      const QString cut = grid->CutText(row, col);
      if (cut.isEmpty()) continue;
      SCOPED_TRACE(cut.toStdString());
      EXPECT_TRUE(grid->ShownText(row, col).endsWith(QChar(0x2026))) << grid->ShownText(row, col).toStdString();
      const QRect cell = grid->visualRect(grid->model()->index(row - 1, col));
      ASSERT_TRUE(rest(grid->viewport(), cell.center()));
      EXPECT_TRUE(eventuallyInEventLoop([&] { return QToolTip::isVisible() && QToolTip::text() == cut; }, 10'000))
          << "the tip shows \"" << QToolTip::text().toStdString() << "\"";
      if (col == 4 || col == 0) {
        EXPECT_TRUE(saveScreen(*window, col == 4 ? "reminders_desktop_recurrence_tip" : "reminders_desktop_name_tip"));
      }
      QToolTip::hideText();
    }
  }
}

// A due reminder with a long name: its pop-up's title wraps beside the
// clock picture, never under it, and reads whole.
TEST_F(RemindersOnADesktop, TheAlarmTitleWrapsBesideItsClock) {
  DismissalOwner owner;
  manager_ = std::make_unique<CRemindersWindowManager>(&store_, &owner);
  owner.manager = manager_.get();
  auto due = std::make_unique<ReminderRecord>();
  due->name = "Quarterly review of the finance team in room 4 with the auditors";
  due->note = "Bring the figures.";
  due->fireTime = at(2026, 3, 2, 9, 30);
  ASSERT_EQ(manager_->ShowAlarm(std::move(due)), 1);
  CReminderAlarmWnd* popup = manager_->alarms().front();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
  QLabel* title = popup->titleLabel();
  QLabel* picture = nullptr;
  for (QLabel* label : popup->findChildren<QLabel*>()) {
    if (!label->pixmap().isNull()) picture = label;
  }
  ASSERT_NE(picture, nullptr);
  EXPECT_FALSE(title->geometry().intersects(picture->geometry()))
      << "the title runs under the clock picture";
  const QRect needed = title->fontMetrics().boundingRect(QRect(0, 0, title->width(), 10'000),
                                                         Qt::TextWordWrap, title->text());
  EXPECT_LE(needed.height(), title->height()) << "the title is cut";
  EXPECT_FALSE(title->geometry().intersects(popup->timeValue()->geometry()));
  EXPECT_TRUE(widgets::saveScreenshot(*popup, "reminder_alarm_long_title"));
  // The pop-up grows by the lines its title wraps onto after it shows: OK
  // is clicked once the X server shows it where it is and as tall as it is.
  // On a busy machine the window manager, the X server and this program
  // each wait their turn for a processor: the waits are long bounds.
  EXPECT_TRUE(eventuallyInEventLoop([&] { return placeOnScreen(*popup) == popup->geometry(); }, kBusyMachineMs))
      << "the X server shows the pop-up at " << placeText(*popup);
  ASSERT_TRUE(click(popup->okButton()));
  EXPECT_TRUE(eventuallyInEventLoop([&] { return manager_->alarms().empty(); }, kBusyMachineMs))
      << "OK did not dismiss the pop-up";
}

// A character the code page lacks, pasted into New Reminder's fields with
// the keyboard: the tip that says so stands within the dialog.
TEST_F(RemindersOnADesktop, TheCodePageTipStaysInsideNewReminder) {
  addReminder("Finance", "Stand-up", at(2026, 9, 30, 9, 30));
  CReminderFrameWnd* window = open();
  ASSERT_NE(window, nullptr);
  int checked = 0;
  setDialogRunner([&](QDialog& opened) {
    auto* dialog = qobject_cast<CReminderDlg*>(&opened);
    if (dialog == nullptr) return int(QDialog::Rejected);
    showAndWait(*dialog);
    const QRect inside(onScreen(dialog, QPoint(0, 0)), dialog->size());
    for (QWidget* field : {static_cast<QWidget*>(dialog->nameEdit()), static_cast<QWidget*>(dialog->noteEdit())}) {
      SCOPED_TRACE(field->metaObject()->className());
      EXPECT_TRUE(click(field, QPoint(field->width() - 10, field->height() / 2)));
      EXPECT_TRUE(eventuallyInEventLoop([&] { return field->hasFocus(); }));
      EXPECT_TRUE(key("End"));
      // A keyboard without the character: it comes from the clipboard.
      QGuiApplication::clipboard()->setText(QStringLiteral("☎"));
      EXPECT_TRUE(key("ctrl+v"));
      QLabel* tip = nullptr;
      EXPECT_TRUE(eventuallyInEventLoop([&] {
        tip = widgets::refusalTipOf(field);
        return tip != nullptr && tip->isVisible();
      })) << "no tip; the field holds "
             << (qobject_cast<QLineEdit*>(field) ? qobject_cast<QLineEdit*>(field)->text().toStdString()
                                                 : qobject_cast<QTextEdit*>(field)->toPlainText().toStdString());
      if (tip == nullptr) continue;
      // Where the X server shows the tip, once it shows it.
      QRect shown;
      EXPECT_TRUE(eventuallyInEventLoop([&] {
        if (tip->windowHandle() == nullptr) return false;
        shown = placeOnScreen(*tip);
        return shown.width() > 0;
      })) << "the X server shows no tip";
      EXPECT_TRUE(inside.contains(shown))
          << "tip at " << placeText(*tip) << "; dialog at " << inside.x() << ","
          << inside.y() << " " << inside.width() << " x " << inside.height();
      EXPECT_TRUE(saveScreen(*dialog, field == dialog->nameEdit() ? "new_reminder_name_tip_on_desktop"
                                                                  : "new_reminder_note_tip_on_desktop"));
      ++checked;
    }
    dialog->reject();
    return int(QDialog::Rejected);
  });
  // Opened again and again, as a person does: the tip is placed right each
  // time, however soon after the dialog shows the character comes.
  for (int opening = 1; opening <= 3; ++opening) {
    SCOPED_TRACE(opening);
    ASSERT_TRUE(click(toolButton(*window, "New reminder")));
    ASSERT_TRUE(eventuallyInEventLoop([&] { return checked == 2 * opening; }, 30'000));
  }
}

}  // namespace
}  // namespace quorix::reminders::windows

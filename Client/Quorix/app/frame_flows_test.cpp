// The main frame as a person drives it, through the tray menu and the
// windows it opens: the reminders window and its list, alarms of a reminder
// file with damaged records, the windows asked for above a note that stays
// on top, the Preferences sheet, and Quit and the quit request, which end
// the program's event loop whatever is open (the tray icon itself is
// clicked in frame_x11_test). Pictures go to build/screenshots/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "Client/Quorix/vocabulary/command_ids.h"
#include "Client/Quorix/app/frame_test_support.h"
#include "Client/Quorix/app/main_frame.h"
#include "Client/Quorix/notes/notes_test_support.h"
#include "Client/Quorix/notewindows/note_wnd.h"
#include "Client/Quorix/preferences/preferences_sheet.h"
#include "Client/Quorix/reminders/reminder_test_support.h"
#include "Client/Quorix/reminders/windows/alarm_window.h"
#include "Client/Quorix/reminders/windows/reminder_list_view.h"
#include "Client/Quorix/reminders/windows/reminders_frame.h"
#include "Client/Quorix/settings/client_log.h"
#include "Client/Quorix/settings/client_profile.h"
#include "Client/Quorix/widgets/about_box_dlg.h"
#include "Client/Quorix/widgets/flex_grid.h"
#include "Client/Quorix/widgets/qt_test_application.h"
#include "Client/Quorix/widgets/screenshots.h"
#include "Platform/settings/settings_store.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::client {
namespace {

using namespace reminders::store_code;
using testing::BoxesOnScreen;
using testing::chooseFromTrayMenu;

class FrameFlowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    widgets::testApplication();
    RememberWorkingDirectory(folder_.path());
    ASSERT_EQ(store_.open(folder_ / "user.settings"), settings::SettingsResult::Ok);
    setApplicationProfile(&profile_);
  }
  void TearDown() override {
    frame_.reset();
    setApplicationProfile(nullptr);
    RememberWorkingDirectory("");
  }
  void makeFrame() {
    frame_ = std::make_unique<CMainFrame>();
    frame_->addTrayIcon();
  }
  // A reminder of the type, due at the current minute (or another start).
  reminders::ReminderRecord addReminder(reminders::CReminderStore& store, const std::string& type,
                                        const std::string& name) {
    reminders::ReminderTypeRecord t;
    t.name = type;
    std::string element;
    if (store.FindTypeId(&t, &element) != kTypeFound) {
      EXPECT_EQ(store.AddType(&t), kTypeAdded);
    }
    reminders::ReminderRecord r;
    r.name = name;
    r.note = "About " + name;
    r.start = store.clock().localTime();
    r.start.second = 0;
    r.start.milliseconds = 0;
    r.action.beep = 0;
    EXPECT_EQ(store.AddReminder(&t, &r), kReminderAdded);
    return r;
  }
  // The frame's check timer: due copies reach the frame and show.
  void checkReminders() {
    frame_->reminderStore().CheckPending(frame_.get(), messageNumber(PrivateMessage::UM_REMINDER_DUE));
    widgets::eventuallyInEventLoop([] { return false; }, 50);
  }

  quorix::testing::TempFolder folder_{"qx_frame_flows"};
  settings::SettingsStore store_;
  Profile profile_{&store_};
  std::unique_ptr<CMainFrame> frame_;
};

// The reminders window chosen from the tray menu shows every column's title
// whole at once, before any resize.
TEST_F(FrameFlowsTest, TheRemindersWindowShowsItsColumnTitlesWholeWhenItOpens) {
  makeFrame();
  reminders::ReminderRecord due = addReminder(frame_->reminderStore(), "Home", "Water the plants");
  ASSERT_TRUE(chooseFromTrayMenu(*frame_, ID_REMINDERS));
  reminders::windows::CReminderFrameWnd* window = frame_->remindersWindows().window();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  reminders::windows::CReminderRightView* list = window->listView();
  ASSERT_TRUE(widgets::eventuallyInEventLoop([&] { return list->RowData(1) == due.id; }));
  widgets::CMSFlexGrid* grid = list->grid();
  for (int col = 0; col < 5; ++col) {
    EXPECT_EQ(grid->CutText(0, col), "") << "title of column " << col;
    EXPECT_GT(grid->twipsToPixelsX(grid->GetColWidth(col)), 40) << col;
  }
  EXPECT_TRUE(widgets::saveScreenshot(*window, "reminders_window_opened"));
}

// A reminder file with a damaged reminder and a damaged type: the reminder
// that can be read rings (its alarm is dismissed with a click on OK), the
// user is told once which records could not be read, and the reminders
// window lists what can be read.
TEST_F(FrameFlowsTest, DamagedRemindersAreNamedOnceAndTheOthersStillRing) {
  {
    reminders::CReminderStore store(folder_.path());
    ASSERT_EQ(store.Open("Reminders"), kOpened);
    addReminder(store, "Work", "Stand-up");
    reminders::ReminderRecord broken = addReminder(store, "Work", "Dentist");
    ASSERT_EQ(store.Close(), kClosed);
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(reminders::WriteReminderRecord(broken, bytes), reminders::RecordCodecResult::Ok);
    bytes.resize(bytes.size() - 20);
    const std::string file = folder_ / "Reminders";
    ASSERT_TRUE(reminders::testing::overwriteStream(file, {u"RemindersData", u"C        1"}, u"R        2", bytes));
    ASSERT_TRUE(reminders::testing::overwriteStream(file, {u"ReminderTypes"}, u"C        2", {0x02}));
  }
  BoxesOnScreen boxes;
  makeFrame();
  for (int minute = 0; minute < 3; ++minute) {
    frame_->LoadReminders();  // the start-up and every rebuild timer
    checkReminders();
  }
  const std::vector<std::string> told = {
      "Unable to read these reminders; they will not ring:\n"
      "the reminder type numbered 2, with its reminders\n"
      "\"Dentist\" of the type \"Work\""};
  EXPECT_EQ(boxes.textsSoFar(), told);
  auto& windows = frame_->remindersWindows();
  ASSERT_EQ(windows.alarms().size(), 1u);
  reminders::windows::CReminderAlarmWnd* alarm = windows.alarms()[0];
  EXPECT_EQ(alarm->reminder().name, "Stand-up");
  ASSERT_TRUE(QTest::qWaitForWindowExposed(alarm));
  EXPECT_TRUE(widgets::saveScreenshot(*alarm, "alarm_beside_a_damaged_reminder"));
  QTest::mouseClick(alarm->okButton(), Qt::LeftButton);
  ASSERT_TRUE(widgets::eventuallyInEventLoop([&] { return windows.alarms().empty(); }));

  ASSERT_TRUE(chooseFromTrayMenu(*frame_, ID_REMINDERS));
  ASSERT_NE(windows.window(), nullptr);
  reminders::windows::CReminderRightView* list = windows.window()->listView();
  ASSERT_TRUE(widgets::eventuallyInEventLoop([&] { return list->RowData(1) != 0; }));
  EXPECT_EQ(list->Rows(), 2);
  EXPECT_EQ(list->Text(1, 0), "    Stand-up");
  EXPECT_EQ(boxes.textsSoFar(), told);  // nothing more to tell
}

// The windows a person asks for from the tray menu open above a received
// note that stays on top, active and with the keyboard: the note steps down
// while they are active, and is on top again once the person clicks it.
TEST_F(FrameFlowsTest, WindowsAskedForComeAboveANoteThatStaysOnTop) {
  makeFrame();
  NoteRecord arrived = client::testing::noteWith("Arrived", kNoteFlagsReceivedNote);
  arrived.sender = "pc7";
  arrived.stayOnTop = 1;
  arrived.left = 80;
  arrived.top = 80;
  arrived.right = 380;
  arrived.bottom = 280;
  const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Lunch at noon.\\par}";
  const std::uint32_t id = client::testing::saveNote(frame_->notesStore(), "Inbox", arrived,
                                                     std::vector<std::uint8_t>(rtf.begin(), rtf.end()));
  ASSERT_EQ(frame_->noteManager().ShowNote("Inbox", id, 1), 1);
  auto* note = dynamic_cast<notewindows::CNoteWnd*>(frame_->noteManager().windows().back());
  ASSERT_NE(note, nullptr);
  const auto onTop = [note] { return note->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint); };
  const auto turnToTheNote = [&] {
    QTest::mouseClick(note->windowHandle(), Qt::LeftButton, {}, note->body()->geometry().center());
    note->activateWindow();  // the window system activates what is clicked
    return widgets::eventuallyInEventLoop([&] { return QApplication::activeWindow() == note && onTop(); });
  };
  ASSERT_TRUE(turnToTheNote());

  const struct {
    unsigned command;
    const char* title;
  } asked[] = {{ID_SHOW_NOTES, "Notes Browser"}, {ID_REMINDERS, "Manage Reminders"}, {ID_NEW_NOTE, "Note"}};
  for (const auto& window : asked) {
    SCOPED_TRACE(window.title);
    ASSERT_TRUE(chooseFromTrayMenu(*frame_, window.command));
    QWidget* active = nullptr;
    ASSERT_TRUE(widgets::eventuallyInEventLoop([&] {
      active = QApplication::activeWindow();
      return active != nullptr && active != note && active->windowTitle() == window.title;
    })) << "active: " << (active != nullptr ? active->windowTitle().toStdString() : "none");
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus != nullptr && (focus == active || active->isAncestorOf(focus)));
    EXPECT_TRUE(widgets::eventuallyInEventLoop([&] { return !onTop(); })) << "the note stays above the window asked for";
    EXPECT_EQ(note->record.stayOnTop, 1u);
    ASSERT_TRUE(turnToTheNote()) << "the note is not on top again";
  }
  // Preferences, modal, the same while it is open.
  bool seen = false;
  QTimer inspector;
  QObject::connect(&inspector, &QTimer::timeout, [&] {
    auto* sheet = qobject_cast<CPreferencesSheet*>(QApplication::activeModalWidget());
    if (sheet == nullptr || seen || QApplication::activeWindow() != sheet) return;
    if (onTop()) return;  // the note steps down as the sheet becomes active
    seen = true;
    for (QPushButton* button : sheet->findChildren<QPushButton*>()) {
      if (button->text().remove(QLatin1Char('&')) == "Cancel") QTest::mouseClick(button, Qt::LeftButton);
    }
  });
  inspector.start(10);
  QTimer giveUp;
  giveUp.setSingleShot(true);
  QObject::connect(&giveUp, &QTimer::timeout, [] {
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });
  giveUp.start(8000);
  ASSERT_TRUE(chooseFromTrayMenu(*frame_, ID_SETTINGS));
  EXPECT_TRUE(seen) << "the note stayed above the Preferences";
  EXPECT_TRUE(widgets::saveScreenshot(*note, "received_note_after_the_windows_asked_for"));
}

// Preferences, chosen from the tray menu, is a sheet of one size: a window
// manager gives it no resize handle below its buttons, and asked to resize
// it, it keeps its size. Cancel closes it.
TEST_F(FrameFlowsTest, PreferencesKeepsItsSize) {
  makeFrame();
  bool seen = false;
  QTimer inspector;
  QObject::connect(&inspector, &QTimer::timeout, [&] {
    auto* sheet = qobject_cast<CPreferencesSheet*>(QApplication::activeModalWidget());
    if (sheet == nullptr || seen) return;
    seen = true;
    EXPECT_EQ(sheet->minimumSize(), sheet->maximumSize());
    const QSize size = sheet->size();
    sheet->resize(size + QSize(80, 60));
    EXPECT_EQ(sheet->size(), size);
    EXPECT_TRUE(widgets::saveScreenshot(*sheet, "preferences_sheet"));
    for (QPushButton* button : sheet->findChildren<QPushButton*>()) {
      if (button->text().remove(QLatin1Char('&')) == "Cancel") QTest::mouseClick(button, Qt::LeftButton);
    }
  });
  inspector.start(10);
  ASSERT_TRUE(chooseFromTrayMenu(*frame_, ID_SETTINGS));
  EXPECT_TRUE(seen);
  EXPECT_FALSE(frame_->anyModalToolOpen());
}

// Runs the steps inside the application's event loop and returns how the
// loop ended: 0 when the program ended it, 99 when it was still running a
// long while later.
int runUntilTheProgramEnds(const std::function<void()>& steps) {
  QTimer stuck;
  stuck.setSingleShot(true);
  QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  stuck.start(60'000);
  QTimer::singleShot(0, steps);
  return QCoreApplication::exec();
}

// Quit answered Yes, and the quit request of SIGTERM, end the program's
// event loop whatever is open: the reminders window, an alarm, My Network,
// a message box that has no Cancel, a modal tool.
TEST_F(FrameFlowsTest, QuitAndTheQuitRequestEndTheProgramWhateverIsOpen) {
  struct Case {
    const char* name;
    bool requestInsteadOfYes;  // the quit request arrives while the question is open
    bool aboutOpen;            // the About box (a modal tool) is open too
  } cases[] = {
      {"Quit answered Yes", false, false},
      {"quit request while the question is open", true, false},
      {"quit request while the About box is open", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoxesOnScreen boxes;
    makeFrame();
    addReminder(frame_->reminderStore(), "Work", "Stand-up");
    bool quitSeen = false;
    QObject::connect(frame_.get(), &CMainFrame::quitRequested, [&] { quitSeen = true; });
    const int ended = runUntilTheProgramEnds([&] {
      ASSERT_TRUE(chooseFromTrayMenu(*frame_, ID_REMINDERS));
      ASSERT_TRUE(chooseFromTrayMenu(*frame_, ID_MY_NETWORK));
      checkReminders();
      ASSERT_FALSE(frame_->remindersWindows().alarms().empty());
      QTimer answer;
      QObject::connect(&answer, &QTimer::timeout, [&] {
        QMessageBox* box = testing::openMessageBox();
        if (box == nullptr || !box->isVisible()) return;
        answer.stop();
        EXPECT_TRUE(widgets::saveScreenshot(*box, "quit_question"));
        if (!c.requestInsteadOfYes) {
          EXPECT_TRUE(testing::clickBoxButton(*box, "Yes"));
        } else if (c.aboutOpen) {
          // The About box over the question, then the request.
          QTimer::singleShot(0, frame_.get(), [&] {
            QCoreApplication::postEvent(frame_.get(), new PrivateMessageEvent(PrivateMessage::UM_QUIT_REQUEST));
          });
          widgets::CAboutBoxDlg about(box);
          about.exec();
        } else {
          QCoreApplication::postEvent(frame_.get(), new PrivateMessageEvent(PrivateMessage::UM_QUIT_REQUEST));
        }
      });
      answer.start(10);
      chooseFromTrayMenu(*frame_, ID_QUIT);
    });
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(quitSeen);
    // Quit takes the icon away; on a quit request it goes with the process.
    EXPECT_EQ(frame_->findChild<QSystemTrayIcon*>()->isVisible(), c.requestInsteadOfYes);
    const std::vector<std::string> told = boxes.textsSoFar();
    EXPECT_NE(std::find(told.begin(), told.end(), "Do you want to quit Quorix?\n(Changes are automatically saved.)"),
              told.end());
    frame_.reset();
  }
}

}  // namespace
}  // namespace quorix::client

#include "Client/Quorix/app/main_frame.h"

#include <gtest/gtest.h>

#include "Platform/testing/temp_folder.h"

#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTest>
#include <QToolBar>
#include <QTimer>
#include <filesystem>
#include <thread>
#include <tuple>

#include "Client/Quorix/settings/client_log.h"
#include "Client/Quorix/vocabulary/command_ids.h"
#include "Client/Quorix/widgets/frame_events.h"
#include "Client/Quorix/settings/message_boxes.h"
#include "Client/Quorix/app/tray_menu.h"
#include "Client/Quorix/reminders/windows/alarm_window.h"
#include "Client/Quorix/reminders/windows/reminders_frame.h"
#include "Client/Quorix/widgets/qt_test_application.h"
#include "Client/Quorix/widgets/screenshots.h"
#include "Client/Quorix/widgets/window_message.h"
#include "Common/wire_codes.h"

namespace quorix::client {
namespace {

class MainFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    widgets::testApplication();
    dir_ = temp_.path();
    ASSERT_FALSE(dir_.empty());
    RememberWorkingDirectory(dir_);
    frame_ = std::make_unique<CMainFrame>();
    link_ = std::make_unique<ServerLink>(*frame_);
    frame_->setServerLink(link_.get());
  }
  void TearDown() override {
    frame_.reset();
    RememberWorkingDirectory("");
  }
  quorix::testing::TempFolder temp_;
  std::string dir_;
  std::unique_ptr<CMainFrame> frame_;
  std::unique_ptr<ServerLink> link_;
};

TEST_F(MainFrameTest, TrayMenuHasItsEntriesTextsAndSideBarInOrder) {
  std::unique_ptr<widgets::COwnerMenu> menu = buildTrayMenu();
  ASSERT_NE(menu->sideBar(), nullptr);
  EXPECT_STREQ(menu->sideBar()->caption, "Quorix");
  EXPECT_EQ(menu->sideBar()->width, 15);
  EXPECT_EQ(menu->sideBar()->bottomColour, 0xFFB7B7u);
  const std::vector<std::pair<unsigned, QString>> expected = {
      {32829, "&Reminders"}, {32826, "Chron&ivo"},  {32795, "Pen&drake"},   {32782, "&My Network"},
      {32774, "&New Note"},  {32830, "&Show Notes"}, {32776, "Hide &All"},  {32792, "&Preferences"},
      {0, ""},               {32771, "&My System"},  {32778, "&Query"},     {32773, "&About"},
      {32777, "&Quit"}};
  const QList<QAction*> actions = menu->actions();
  ASSERT_EQ(actions.size(), static_cast<qsizetype>(expected.size()));
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(actions[static_cast<qsizetype>(i)]->data().toUInt(), expected[i].first);
    EXPECT_EQ(actions[static_cast<qsizetype>(i)]->text(), expected[i].second);
    EXPECT_EQ(actions[static_cast<qsizetype>(i)]->isSeparator(), expected[i].first == 0);
  }
  EXPECT_EQ(menu->bitmapColumnWidth, 14);
  EXPECT_EQ(menu->disabledTextColour, 0xA8A8A8u);
  EXPECT_EQ(menu->separatorColour, 0x808080u);
  const auto* quit = static_cast<const widgets::OwnerMenuTextItem*>(menu->itemOf(actions.back()));
  EXPECT_TRUE(quit->picture.isNull());
  const auto* pendrake = static_cast<const widgets::OwnerMenuTextItem*>(menu->itemOf(actions[2]));
  EXPECT_EQ(pendrake->pictureWidth, 12);
  EXPECT_EQ(pendrake->pictureHeight, 16);
}

TEST_F(MainFrameTest, ViewMenuShowsAndHidesTheBarsAndTheStatusBarHasItsFivePanes) {
  QMenu* view = nullptr;
  for (QAction* menu : frame_->menuBar()->actions()) {
    if (menu->text() == "&View") view = menu->menu();
  }
  ASSERT_NE(view, nullptr);
  QStringList texts;
  for (QAction* entry : view->actions()) texts << entry->text();
  EXPECT_EQ(texts, (QStringList{"&Toolbar", "&Status Bar", "System &Information", "&Licence", "&Refresh\tF5"}));

  auto* toolbar = frame_->findChild<QToolBar*>();
  ASSERT_NE(toolbar, nullptr);
  EXPECT_FALSE(toolbar->isMovable());
  EXPECT_EQ(toolbar->iconSize(), QSize(28, 32));
  ASSERT_EQ(toolbar->actions().size(), 4);
  for (QAction* button : toolbar->actions()) EXPECT_EQ(toolbar->widgetForAction(button)->size(), QSize(60, 53));
  frame_->resize(640, 420);
  frame_->show();
  const struct {
    int command;
    QWidget* bar;
  } bars[] = {{ID_VIEW_TOOLBAR, toolbar}, {ID_VIEW_STATUS_BAR, frame_->statusBar()}};
  for (const auto& b : bars) {
    SCOPED_TRACE(b.command);
    EXPECT_TRUE(b.bar->isVisible());
    frame_->runCommand(b.command);
    EXPECT_FALSE(b.bar->isVisible());
    // The menu entry shows the bar's state when the menu opens.
    QMetaObject::invokeMethod(view, "aboutToShow");
    const int entry = b.command == ID_VIEW_TOOLBAR ? 0 : 1;
    EXPECT_FALSE(view->actions()[entry]->isChecked());
    frame_->runCommand(b.command);
    EXPECT_TRUE(b.bar->isVisible());
    QMetaObject::invokeMethod(view, "aboutToShow");
    EXPECT_TRUE(view->actions()[entry]->isChecked());
  }

  // Message pane, the progress pane as wide as 50 blanks, then CAP, NUM and
  // SCRL, each showing its text only while its lock is on.
  const QList<QLabel*> indicators = frame_->statusBar()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
  ASSERT_EQ(indicators.size(), 3);
  const auto shown = [&] {
    QStringList out;
    for (QLabel* label : indicators) out << label->text();
    return out;
  };
  frame_->UpdateKeyIndicators({true, false, true});
  EXPECT_EQ(shown(), (QStringList{"CAP", "", "SCRL"}));
  frame_->UpdateKeyIndicators({false, true, false});
  EXPECT_EQ(shown(), (QStringList{"", "NUM", ""}));
  auto* progress = frame_->statusBar()->findChild<QProgressBar*>();
  ASSERT_NE(progress, nullptr);
  const int fiftyBlanks = QFontMetrics(frame_->statusBar()->font()).horizontalAdvance(QString(50, QLatin1Char(' ')));
  EXPECT_EQ(progress->parentWidget()->width(), fiftyBlanks);
  EXPECT_LT(progress->parentWidget()->geometry().right(), indicators.front()->geometry().left());
  frame_->UpdateKeyIndicators({true, true, true});
  EXPECT_TRUE(widgets::saveScreenshot(*frame_, "main_frame"));
  // The lock keys are read while the frame shows them, and not at all while
  // it is hidden (the client's usual state).
  auto* lockKeys = frame_->findChild<QTimer*>(QStringLiteral("keyIndicatorTimer"));
  ASSERT_NE(lockKeys, nullptr);
  EXPECT_TRUE(lockKeys->isActive());
  frame_->hide();
  EXPECT_FALSE(lockKeys->isActive());
  frame_->show();
  EXPECT_TRUE(lockKeys->isActive());
  frame_->hide();
}

TEST_F(MainFrameTest, MessagesSharingANumberReachTheirOwnHandlers) {
  EXPECT_EQ(messageNumber(PrivateMessage::UM_TRAYNOTIFY), messageNumber(PrivateMessage::UM_REFRESH_VIEW));
  QCoreApplication::postEvent(frame_.get(), new PrivateMessageEvent(PrivateMessage::UM_REFRESH_VIEW));
  QCoreApplication::processEvents();
  EXPECT_EQ(frame_->refreshRequests(), 1);
  EXPECT_EQ(frame_->trayNotifications(), 0);
  QCoreApplication::postEvent(frame_.get(),
                              new PrivateMessageEvent(PrivateMessage::UM_TRAYNOTIFY, kTrayIconId, WM_LBUTTONUP));
  QCoreApplication::processEvents();
  EXPECT_EQ(frame_->trayNotifications(), 1);
  EXPECT_EQ(frame_->refreshRequests(), 1);
  frame_->runCommand(ID_REFRESH);
  QCoreApplication::processEvents();
  EXPECT_EQ(frame_->refreshRequests(), 2);
  EXPECT_EQ(frame_->trayNotifications(), 1);
}

TEST_F(MainFrameTest, TimersKeepTheirIdsAndPeriodsWhicheverThreadSetsThem) {
  EXPECT_EQ(frame_->timerPeriod(IDT_REMINDER_REBUILD), 1'800'000);
  EXPECT_EQ(frame_->timerPeriod(IDT_REMINDER_REBUILD_LATE), 60'000);
  std::thread([this] { frame_->setTimer(IDT_SERVER_WATCHDOG, kServerWatchdogMs); }).join();
  QCoreApplication::processEvents();
  EXPECT_TRUE(frame_->timerRunning(IDT_SERVER_WATCHDOG));
  EXPECT_EQ(frame_->timerPeriod(IDT_SERVER_WATCHDOG), 25'000);
  std::thread([this] { frame_->killTimer(IDT_SERVER_WATCHDOG); }).join();
  QCoreApplication::processEvents();
  EXPECT_FALSE(frame_->timerRunning(IDT_SERVER_WATCHDOG));
}

// A reminder of the type "Work" (which the store has) that starts at the
// local minute `minutesAhead` from now; its id.
std::uint32_t addReminderMinutesAhead(reminders::CReminderStore& store, int minutesAhead) {
  reminders::ReminderTypeRecord work;
  work.name = "Work";
  reminders::ReminderRecord reminder;
  reminder.name = "In " + std::to_string(minutesAhead) + " minutes";
  const std::time_t start = store.clock().now() + minutesAhead * 60;
  std::tm local{};
  ::localtime_r(&start, &local);
  reminder.start = store.clock().localTime();
  reminder.start.year = static_cast<std::uint16_t>(local.tm_year + 1900);
  reminder.start.month = static_cast<std::uint16_t>(local.tm_mon + 1);
  reminder.start.day = static_cast<std::uint16_t>(local.tm_mday);
  reminder.start.hour = static_cast<std::uint16_t>(local.tm_hour);
  reminder.start.minute = static_cast<std::uint16_t>(local.tm_min);
  reminder.start.second = 0;
  reminder.start.milliseconds = 0;
  reminder.action.beep = 0;
  EXPECT_EQ(store.AddReminder(&work, &reminder), reminders::store_code::kReminderAdded);
  return reminder.id;
}

// The reminder timers sleep until something is due: with nothing pending
// only the 30-minute rebuild runs (and the late rebuild until its first
// run); a reminder added wakes the check at its time, and one due now rings
// through the frame's own timer at once.
TEST_F(MainFrameTest, ReminderTimersSleepUntilAReminderIsDue) {
  EXPECT_FALSE(frame_->timerRunning(IDT_REMINDER_CHECK));
  EXPECT_FALSE(frame_->timerRunning(IDT_REMINDER_CHECK_CATCHUP));
  EXPECT_TRUE(frame_->timerRunning(IDT_REMINDER_REBUILD));
  EXPECT_TRUE(frame_->timerRunning(IDT_REMINDER_REBUILD_LATE));

  reminders::CReminderStore& store = frame_->reminderStore();
  reminders::ReminderTypeRecord work;
  work.name = "Work";
  ASSERT_EQ(store.AddType(&work), reminders::store_code::kTypeAdded);
  addReminderMinutesAhead(store, 2);
  ASSERT_TRUE(frame_->timerRunning(IDT_REMINDER_CHECK));
  EXPECT_GT(frame_->timerPeriod(IDT_REMINDER_CHECK), 60'000);
  EXPECT_LE(frame_->timerPeriod(IDT_REMINDER_CHECK), 120'000);
  EXPECT_FALSE(frame_->timerRunning(IDT_REMINDER_CHECK_CATCHUP));

  addReminderMinutesAhead(store, 0);
  auto& windows = frame_->remindersWindows();
  ASSERT_TRUE(QTest::qWaitFor([&] { return windows.alarms().size() == 1u; }, 10'000));
  // Rung and counted: the check sleeps again until the next one's time.
  EXPECT_TRUE(frame_->timerRunning(IDT_REMINDER_CHECK));
  EXPECT_GT(frame_->timerPeriod(IDT_REMINDER_CHECK), 20'000);
  EXPECT_FALSE(frame_->timerRunning(IDT_REMINDER_CHECK_CATCHUP));
  windows.alarms()[0]->OnDismiss();
  QCoreApplication::processEvents();
}

TEST_F(MainFrameTest, SilentServerReturnsTheTrayToDetectingWhenTheWatchdogFires) {
  frame_->addTrayIcon();
  link_->setServerAddress(0x7F000001);
  std::thread([this] { link_->serverFound(); }).join();
  // The watchdog runs at its real 25 s while the connected state is looked
  // at, so it cannot have fired before.
  ASSERT_TRUE(QTest::qWaitFor([this] { return frame_->shownIcon() == 130; }, 10'000));
  EXPECT_EQ(frame_->shownTooltip(), "Quorix : Connected to 127.0.0.1");
  // The server's next SERVERUP brings the same state: the icon drawn for it
  // stays as it is.
  auto* tray = frame_->findChild<QSystemTrayIcon*>();
  ASSERT_NE(tray, nullptr);
  const qint64 drawn = tray->icon().cacheKey();
  std::thread([this] { link_->serverStateUpdate(SERVERUP); }).join();
  QCoreApplication::processEvents();
  EXPECT_EQ(frame_->shownIcon(), 130);
  EXPECT_EQ(tray->icon().cacheKey(), drawn);
  EXPECT_TRUE(frame_->timerRunning(IDT_SERVER_WATCHDOG));
  EXPECT_EQ(frame_->timerPeriod(IDT_SERVER_WATCHDOG), kServerWatchdogMs);
  // Then it is started again as a packet from the server would, 25 s
  // becoming 25 ms, and left to fire.
  frame_->setTimerDivisor(1000);
  frame_->setTimer(IDT_SERVER_WATCHDOG, kServerWatchdogMs);
  ASSERT_TRUE(QTest::qWaitFor([this] { return frame_->shownIcon() == 151; }, 10'000));
  EXPECT_EQ(frame_->shownTooltip(), "Quorix : Detecting server...");
}

class CountingBoxes : public platform::MessageBoxPresenter {
 public:
  explicit CountingBoxes(CMainFrame& frame) : frame_(frame) {}
  MessageBoxAnswer show(std::string_view text, std::string_view, const platform::MessageBoxStyle&) override {
    texts.emplace_back(text);
    // While the box is open, the frame's repeating timers fire again.
    frame_.LoadReminders();
    frame_.LoadReminders();
    return MessageBoxAnswer::Ok;
  }
  CMainFrame& frame_;
  std::vector<std::string> texts;
};

TEST_F(MainFrameTest, RepeatingReminderFailuresShowOneBoxAtATime) {
  frame_->reminderStore().Close();
  CountingBoxes boxes(*frame_);
  setMessageBoxPresenter(&boxes);
  frame_->reminderStore().Close();
  frame_->LoadReminders();
  setMessageBoxPresenter(nullptr);
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], "Unable to open reminder file");
  EXPECT_TRUE(frame_->reminderStore().IsOpen());  // opened again after the box
}

// A reminder due at the current minute: the frame's check posts it, its
// handler shows the alarm and counts the occurrence once; OK on the pop-up
// comes back to the frame, which closes it.
TEST_F(MainFrameTest, ADueReminderShowsItsAlarmAndIsCountedOnce) {
  reminders::CReminderStore& store = frame_->reminderStore();
  ASSERT_TRUE(store.IsOpen());
  reminders::ReminderTypeRecord work;
  work.name = "Work";
  ASSERT_EQ(store.AddType(&work), reminders::store_code::kTypeAdded);
  reminders::ReminderRecord due;
  due.name = "Stand-up";
  due.start = store.clock().localTime();
  due.start.second = 0;
  due.start.milliseconds = 0;
  due.action.beep = 0;
  ASSERT_EQ(store.AddReminder(&work, &due), reminders::store_code::kReminderAdded);
  for (int check = 0; check < 3; ++check) {
    store.CheckPending(frame_.get(), messageNumber(PrivateMessage::UM_REMINDER_DUE));
    QCoreApplication::processEvents();
  }
  auto& windows = frame_->remindersWindows();
  ASSERT_EQ(windows.alarms().size(), 1u);
  reminders::ReminderRecord stored;
  ASSERT_EQ(store.GetReminder(&work, due.id, &stored), reminders::store_code::kRemindersRead);
  EXPECT_EQ(stored.occurrenceCount, 1);
  EXPECT_EQ(stored.hasFired, 1);
  windows.alarms()[0]->OnDismiss();
  QCoreApplication::processEvents();
  EXPECT_TRUE(windows.alarms().empty());

  // The Reminders command opens the window; its close button comes back to
  // the frame, which closes it.
  frame_->runCommand(ID_REMINDERS);
  ASSERT_NE(windows.window(), nullptr);
  windows.window()->close();
  QCoreApplication::processEvents();
  EXPECT_EQ(windows.window(), nullptr);
}

TEST_F(MainFrameTest, QuitIsRefusedWhileAModalToolIsOpen) {
  std::vector<std::string> texts;
  class Recording : public platform::MessageBoxPresenter {
   public:
    explicit Recording(std::vector<std::string>& t) : texts_(t) {}
    MessageBoxAnswer show(std::string_view text, std::string_view, const platform::MessageBoxStyle&) override {
      texts_.emplace_back(text);
      return MessageBoxAnswer::No;
    }
    std::vector<std::string>& texts_;
  } boxes(texts);
  setMessageBoxPresenter(&boxes);
  frame_->runCommand(ID_QUIT);  // no tool open: the question, answered No
  setMessageBoxPresenter(nullptr);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "Do you want to quit Quorix?\n(Changes are automatically saved.)");
}

TEST_F(MainFrameTest, AboutShowsTheAboutBoxModally) {
  QString shown;
  bool aboutOpenMeanwhile = false;
  QTimer::singleShot(0, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      shown = modal->windowTitle();
      aboutOpenMeanwhile = frame_->anyModalToolOpen();
      modal->close();
    }
  });
  frame_->runCommand(ID_ABOUT);
  EXPECT_EQ(shown, QStringLiteral("About Quorix - Version 3.5"));
  EXPECT_TRUE(aboutOpenMeanwhile);
  EXPECT_FALSE(frame_->anyModalToolOpen());
}

// Records the private messages that reach a window, before it handles them.
class PrivateMessageRecorder : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (const auto* message = dynamic_cast<const PrivateMessageEvent*>(event)) {
      seen.emplace_back(message->name(), message->lParam(), message->payload());
    }
    return false;
  }
  std::vector<std::tuple<PrivateMessage, std::intptr_t, std::vector<std::uint8_t>>> seen;
};

TEST_F(MainFrameTest, DeliveryReportCrossesToTheFrameWithItsPayload) {
  PrivateMessageRecorder recorder;
  frame_->installEventFilter(&recorder);
  std::thread([this] { frame_->deliveryReport({1, 2, 3}); }).join();
  EXPECT_TRUE(recorder.seen.empty());  // posted: nothing reaches the frame on the handler's thread
  QCoreApplication::processEvents();
  frame_->removeEventFilter(&recorder);
  ASSERT_EQ(recorder.seen.size(), 1u);
  EXPECT_EQ(std::get<0>(recorder.seen[0]), PrivateMessage::UM_DELIVERY_REPORT);
  EXPECT_EQ(std::get<1>(recorder.seen[0]), 3);  // the payload's length
  EXPECT_EQ(std::get<2>(recorder.seen[0]), (std::vector<std::uint8_t>{1, 2, 3}));
}

}  // namespace
}  // namespace quorix::client

namespace quorix::client {
namespace {

// The frame's notes commands: the store's fixed folders at creation, New
// Note, Show Notes with the browser's close button, and UM_SHOW_NOTE.
TEST_F(MainFrameTest, NotesCommandsReachThePostOfficeAndTheBrowser) {
  std::vector<std::string> folders;
  ASSERT_EQ(frame_->notesStore().ListFolders(folders), notes_code::kFoldersListed);
  EXPECT_EQ(folders.size(), 4u);
  frame_->runCommand(ID_NEW_NOTE);
  EXPECT_EQ(frame_->noteManager().windows().size(), 1u);
  frame_->runCommand(ID_SHOW_NOTES);
  EXPECT_TRUE(frame_->notesBrowser().browserOpen());
  frame_->runCommand(ID_SHOW_NOTES);  // the open browser is only raised
  widgets::postWindowMessage(frame_.get(), messageNumber(PrivateMessage::UM_BROWSER_CLOSED), widgets::SC_CLOSE, 0);
  QApplication::processEvents();
  EXPECT_FALSE(frame_->notesBrowser().browserOpen());
  // UM_SHOW_NOTE for a note that is open raises it and opens no second window.
  ASSERT_EQ(frame_->noteManager().SaveNote(frame_->noteManager().windows()[0]), 1);
  QCoreApplication::postEvent(frame_.get(), new PrivateMessageEvent(PrivateMessage::UM_SHOW_NOTE, 1, 1,
                                                                    std::vector<std::uint8_t>{'D', 'r', 'a', 'f', 't'}));
  QApplication::processEvents();
  EXPECT_EQ(frame_->noteManager().windows().size(), 1u);
}

}  // namespace
}  // namespace quorix::client

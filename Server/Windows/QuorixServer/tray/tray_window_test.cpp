// The tray window on the offscreen platform: its menu, the one-dialog rule,
// the timers, and Exit from the menu against a server running in the test.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/network/datagram.h"
#include "Platform/network/wake_signal.h"
#include "Server/Windows/QuorixServer/admin/tray_commands.h"
#include "Server/Windows/QuorixServer/core/message_boxes.h"
#include "Server/Windows/QuorixServer/core/program_end.h"
#include "Server/Windows/QuorixServer/testing/answering_boxes.h"
#include "Server/Windows/QuorixServer/testing/hanging_delivery.h"
#include "Server/Windows/QuorixServer/testing/loopback_server.h"
#include "Server/Windows/QuorixServer/testing/server_test_support.h"
#include "Server/Windows/QuorixServer/tray/tray_pictures.h"
#include "Server/Windows/QuorixServer/tray/tray_message_boxes.h"
#include "Server/Windows/QuorixServer/tray/tray_test_support.h"
#include "Server/Windows/QuorixServer/tray/tray_tip.h"
#include "Server/Windows/QuorixServer/tray/tray_window.h"

namespace quorix::server::tray {
namespace {

using namespace std::chrono_literals;

class TrayWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::testApplication();
    context().boxes = &boxes_;
    folder_.useLogFolder();
  }
  ServerContext& context() { return folder_.context(); }
  TrayHooks hooks() {
    return {[this] { ++exitSequences_; }, [this] { ++quits_; }, nullptr};
  }

  ServerTestFolder folder_;
  server::testing::AnsweringBoxes boxes_;
  std::atomic<int> exitSequences_{0};
  std::atomic<int> quits_{0};
};

std::vector<std::pair<int, QString>> entriesOf(const QMenu& menu) {
  std::vector<std::pair<int, QString>> entries;
  for (QAction* action : menu.actions()) entries.emplace_back(action->data().toInt(), action->text());
  return entries;
}

TEST_F(TrayWindow, TheMenuListsItsCommandsAndGreysTheUpdateUntilReady) {
  ServerTrayWindow window(context(), hooks());
  std::unique_ptr<QMenu> menu = window.buildMenu();
  const std::vector<std::pair<int, QString>> expected = {
      {40009, "Preferences..."},       {40007, "Configure Alerts..."}, {40006, "Configure Password..."},
      {40003, "Update Quorix Database"}, {40008, "Change Database Path"}, {40005, "About..."},
      {40004, "Exit"}};
  EXPECT_EQ(entriesOf(*menu), expected);
  EXPECT_FALSE(menu->actions()[3]->isEnabled());
  EXPECT_TRUE(menu->actions()[6]->isEnabled());
  ASSERT_TRUE(testing::saveScreenshot(*menu, "server_tray_menu_starting"));

  context().state.markReady();
  menu = window.buildMenu();
  EXPECT_TRUE(menu->actions()[3]->isEnabled());
  ASSERT_TRUE(testing::saveScreenshot(*menu, "server_tray_menu_ready"));
}

TEST_F(TrayWindow, TheIconAndTipFollowTheStartUpFromAnyThread) {
  ServerTrayWindow window(context(), hooks());
  EXPECT_TRUE(window.AddTrayIcon(kIconStarting, kTipStartingUp));
  std::thread([&] { window.ModifyIcon(kIconReady, kTipReady); }).join();
  EXPECT_EQ(window.tip(), kTipReady);
  EXPECT_EQ(window.icon(), kIconReady);
  EXPECT_TRUE(window.ModifyIcon(kIconReady, std::string(80, 't')));
  EXPECT_EQ(window.tip().size(), 63u);

  // The two icons, side by side at two sizes.
  QWidget icons;
  auto* row = new QHBoxLayout(&icons);
  for (int icon : {kIconStarting, kIconReady}) {
    for (int size : {16, 32}) {
      auto* label = new QLabel;
      label->setPixmap(trayIconPicture(icon).pixmap(size, size));
      row->addWidget(label);
    }
  }
  ASSERT_TRUE(testing::saveScreenshot(icons, "server_tray_icons"));
}

TEST_F(TrayWindow, OneDialogAtATimeAndNoMenuWhileItIsUp) {
  ServerTrayWindow window(context(), hooks());
  EXPECT_FALSE(window.busy());
  window.runCommand(kCommandAbout);
  QDialog* about = window.openDialog(kCommandAbout);
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(window.busy());
  ASSERT_TRUE(testing::saveScreenshot(*about, "server_tray_about_from_menu"));
  window.runCommand(kCommandAbout);  // the open box comes to the front instead
  EXPECT_EQ(window.openDialog(kCommandAbout), about);
  EXPECT_FALSE(window.rightClick());  // busy: no menu
  about->accept();
  EXPECT_TRUE(testing::processEventsUntil([&] { return !window.busy(); }));

  window.runCommand(kCommandPreferences);
  QDialog* preferences = window.openDialog(kCommandPreferences);
  ASSERT_NE(preferences, nullptr);
  EXPECT_EQ(preferences->windowModality(), Qt::ApplicationModal);
  ASSERT_TRUE(testing::saveScreenshot(*preferences, "server_tray_preferences_from_menu"));
  preferences->reject();
  EXPECT_TRUE(testing::processEventsUntil([&] { return window.openDialog(kCommandPreferences) == nullptr; }));
}

TEST_F(TrayWindow, ADialogThatCannotOpenLeavesTheMenuUsable) {
  TrayHooks failing = hooks();
  failing.makeDialog = [](int) -> QDialog* { return nullptr; };
  ServerTrayWindow window(context(), failing);
  for (int command : {kCommandAbout, kCommandConfigurePassword}) {
    window.runCommand(command);
    EXPECT_EQ(window.openDialog(command), nullptr);
    EXPECT_FALSE(window.busy());
  }
  const std::string errors = readText(context().settings.current().logPath + "error.log");
  EXPECT_NE(errors.find("\"WndProc\":DialogBox() failed:40005:"), std::string::npos);
}

TEST_F(TrayWindow, TheTimersRunOnTheWindowWithTheirPeriods) {
  ServerTrayWindow window(context(), hooks());
  window.SetupTimer(TimerPeriods{});
  EXPECT_EQ(window.timerInterval(kServTimer), 20'000);
  EXPECT_EQ(window.timerInterval(kMgrTimer), 30'000);
  EXPECT_EQ(window.timerInterval(kExecTimer), 3'600'000);
  EXPECT_EQ(window.timerInterval(kSystemTimeTimer), 120'000);

  // An expiry does the timer's work: SERVERUP from ServTimer.
  platform::Socket clientPort;
  std::uint16_t port = 0;
  ASSERT_TRUE(server::testing::openLoopbackClientPort(clientPort, port));
  context().endpoints = server::testing::loopbackEndpoints(port);
  window.SetupTimer({20ms, 1h, 1h, 1h});  // set again: the same four timers, faster
  EXPECT_EQ(window.timerInterval(kServTimer), 20);
  bool serverUp = false;
  EXPECT_TRUE(testing::processEventsUntil([&] {
    if (platform::waitReadable(clientPort.fd(), nullptr, 0ms) == platform::WaitOutcome::Readable) {
      std::vector<std::uint8_t> buffer(64);
      platform::ReceivedDatagram datagram;
      if (platform::receiveDatagram(clientPort, buffer, datagram).ok() && datagram.size == 2) {
        serverUp = loadU16(buffer.data()) == SERVERUP;
      }
    }
    return serverUp;
  }));
}

TEST_F(TrayWindow, UpdateTellsItAndExitAsksFirst) {
  ServerTrayWindow window(context(), hooks());
  context().state.markReady();
  window.runCommand(kCommandUpdateDatabase);
  boxes_.answerQuestionsWith(platform::MessageBoxAnswer::No);
  window.runCommand(kCommandExit);
  EXPECT_EQ(exitSequences_.load(), 0);
  EXPECT_EQ(quits_.load(), 0);
  const std::vector<std::string> expected = {"Quorix Database updated", "Are you sure you want to exit QuorixServer?"};
  EXPECT_EQ(boxes_.texts(), expected);
  const server::testing::ShownBox question = boxes_.shown().back();
  EXPECT_EQ(question.caption, "QuorixServer");
  EXPECT_EQ(question.style.buttons, platform::MessageBoxButtons::YesNo);
  EXPECT_EQ(question.style.icon, platform::MessageBoxIcon::Question);
  EXPECT_TRUE(question.style.systemModal);
}

// Exit from the menu against a whole server: server.log gets "Server is DOWN - "
// and the clients get SERVERDOWN.
TEST_F(TrayWindow, ExitFromTheMenuLogsAndBroadcastsServerDown) {
  server::testing::LoopbackServer server(context());
  std::unique_ptr<ServerTrayWindow> window;
  window = std::make_unique<ServerTrayWindow>(
      context(), TrayHooks{[&] { server.core().RunExitSequence(); }, [this] { ++quits_; }, nullptr});
  context().tray = window.get();
  context().timers = window.get();
  ASSERT_EQ(server.start(), StartOutcome::Ready);
  EXPECT_TRUE(testing::processEventsUntil([&] { return window->timerInterval(kServTimer) == 20'000; }));
  EXPECT_EQ(window->tip(), kTipReady);

  window->runCommand(kCommandExit);  // the boxes answer Yes
  EXPECT_EQ(quits_.load(), 1);
  EXPECT_TRUE(context().state.stopping());
  const std::string serverLog = readText(context().settings.current().logPath + "server.log");
  EXPECT_NE(serverLog.find("WndProc:Server is DOWN - :"), std::string::npos) << serverLog;
  bool serverDown = false;
  while (!serverDown && platform::waitReadable(server.clientPort().fd(), nullptr, 2000ms) ==
                            platform::WaitOutcome::Readable) {
    std::vector<std::uint8_t> buffer(512);
    platform::ReceivedDatagram datagram;
    if (!platform::receiveDatagram(server.clientPort(), buffer, datagram).ok()) continue;
    serverDown = datagram.size == 2 && loadU16(buffer.data()) == SERVERDOWN;
  }
  EXPECT_TRUE(serverDown);
  context().tray = nullptr;
  context().timers = nullptr;
}

QMessageBox* visibleBox() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) return box;
  }
  return nullptr;
}

// The visible tip window that shows text, whichever kind it is.
QLabel* visibleTip(const QString& text) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* label = qobject_cast<QLabel*>(widget);
    if (label != nullptr && label->isVisible() && label->windowType() == Qt::ToolTip && label->text() == text) {
      return label;
    }
  }
  return nullptr;
}

// The start-up tells from its own thread why it cannot go on (another
// server answered), then asks the window to end: the program ends only
// once the box is answered, not while it flashes up.
TEST_F(TrayWindow, AStartThatCannotGoOnEndsOnlyOnceItsBoxIsAnswered) {
  TrayMessageBoxes boxes(qApp);
  context().boxes = &boxes;
  ServerTrayWindow window(context(), hooks(), &boxes);
  const std::string text = "Quorix Server is already running at <198.18.0.10>";
  std::thread service([&] {
    ShowMessageBox(context(), text, kServerCaption, stopBox());
    window.postServerExit();
  });
  service.join();
  QMessageBox* box = nullptr;
  ASSERT_TRUE(testing::processEventsUntil([&] {
    box = visibleBox();
    return box != nullptr && window.exiting();
  }));
  EXPECT_EQ(box->text().toStdString(), text);
  EXPECT_EQ(box->windowTitle(), "QuorixServer");
  EXPECT_EQ(quits_.load(), 0) << "the program ended before its box was answered";
  ASSERT_TRUE(testing::saveScreenshot(*box, "server_start_refused_box"));
  QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
  EXPECT_TRUE(testing::processEventsUntil([&] { return quits_.load() == 1; }));
  EXPECT_EQ(boxes.openBoxes(), 0);
}

// The boxes that wait for their answer: a box asked for from another
// thread (a start-up that must end) is shown on the tray's thread, and the
// asking thread gets the button pressed, only once it is pressed.
TEST_F(TrayWindow, AnAnsweredBoxFromAnotherThreadWaitsForItsAnswer) {
  TrayMessageBoxes boxes(qApp);
  std::atomic<bool> returned{false};
  platform::MessageBoxAnswer answer = platform::MessageBoxAnswer::Ok;
  const platform::MessageBoxStyle question{platform::MessageBoxButtons::YesNo, platform::MessageBoxIcon::Question,
                                           false, true};
  std::thread service([&] {
    answer = boxes.answered().show("Go on?", kServerCaption, question);
    returned = true;
  });
  QMessageBox* box = nullptr;
  ASSERT_TRUE(testing::processEventsUntil([&] { return (box = visibleBox()) != nullptr; }));
  EXPECT_EQ(box->text(), "Go on?");
  EXPECT_EQ(boxes.openBoxes(), 1);
  // Events go on while the box is up, and the asking thread still waits.
  QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_FALSE(returned.load()) << "the box answered before a button was pressed";
  ASSERT_TRUE(testing::saveScreenshot(*box, "server_answered_box"));
  QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
  EXPECT_TRUE(testing::processEventsUntil([&] { return returned.load(); }));
  service.join();
  EXPECT_EQ(answer, platform::MessageBoxAnswer::No);
  EXPECT_EQ(boxes.openBoxes(), 0);
}

// A left click shows the tip, and the tip stays when the button is let go.
TEST_F(TrayWindow, ALeftClickShowsTheTipBeyondTheClick) {
  ServerTrayWindow window(context(), hooks());
  window.ModifyIcon(kIconReady, kTipReady);
  QWidget elsewhere;  // where the button is let go
  elsewhere.resize(40, 40);
  elsewhere.show();
  window.leftClick();
  ASSERT_TRUE(testing::processEventsUntil([&] { return visibleTip(kTipReady) != nullptr; }));
  QTest::mouseRelease(&elsewhere, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  QCoreApplication::processEvents();
  QLabel* tip = visibleTip(kTipReady);
  ASSERT_NE(tip, nullptr) << "the tip went with the release of the click";
  ASSERT_TRUE(testing::saveScreenshot(*tip, "server_tray_tip"));
  EXPECT_EQ(&window.trayTip(), tip);

  // With a dialog open, the click brings it to the front and shows no tip.
  window.trayTip().hide();
  window.runCommand(kCommandAbout);
  window.leftClick();
  QCoreApplication::processEvents();
  EXPECT_EQ(visibleTip(kTipReady), nullptr);
  window.openDialog(kCommandAbout)->accept();
}

// Exit from the menu while a delivery hangs: the tray's thread announces
// the end and leaves its loop at once, and the rest of the server's work
// ends (the delivery's wait is woken), at the latest at the deadline, a
// second later in the program.
TEST_F(TrayWindow, ExitFromTheMenuNeverWaitsForAHangingDelivery) {
  server::testing::LoopbackServer server(context());
  ASSERT_EQ(server.start(), StartOutcome::Ready);
  server::testing::HangingDelivery delivery(context(), server.tcpPort());
  ASSERT_TRUE(delivery.start(10s));

  std::mutex mutex;
  std::condition_variable changed;
  bool ended = false;
  ProgramEnd end(context(), server.core(), 3s, [&] {
    std::lock_guard<std::mutex> lock(mutex);
    ended = true;
    changed.notify_all();
  });
  ServerTrayWindow window(context(), {[&end] { end.begin(ProgramEnd::Announce::Yes); }, [this] { ++quits_; }, nullptr});
  context().tray = &window;
  window.runCommand(kCommandExit);  // the boxes answer Yes
  EXPECT_EQ(quits_.load(), 1);
  {
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_FALSE(ended) << "the tray's thread waited for the delivery";
  }
  const std::string serverLog = readText(context().settings.current().logPath + "server.log");
  EXPECT_NE(serverLog.find("WndProc:Server is DOWN - :"), std::string::npos) << serverLog;

  // After the loop: the threads are stopped under the deadline.
  bool stopped = false;
  std::thread stopping([&] {
    server.core().stop();
    end.finished();
    std::lock_guard<std::mutex> lock(mutex);
    stopped = true;
    changed.notify_all();
  });
  {
    std::unique_lock<std::mutex> lock(mutex);
    EXPECT_TRUE(changed.wait_for(lock, 30s, [&] { return ended || stopped; }));
  }
  delivery.release();
  stopping.join();
  context().tray = nullptr;
}

}  // namespace
}  // namespace quorix::server::tray

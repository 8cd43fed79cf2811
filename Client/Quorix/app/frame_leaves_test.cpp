// The main frame's history of the day, backup and About commands, with the
// history component registered (or not) under the test's roots.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <cstdlib>
#include <ctime>

#include "Client/Quorix/app/about_dlg.h"
#include "Client/Quorix/vocabulary/command_ids.h"
#include "Client/Quorix/app/frame_chronivo.h"
#include "Client/Quorix/widgets/frame_events.h"
#include "Client/Quorix/vocabulary/private_messages.h"
#include "Client/Quorix/app/main_frame.h"
#include "Client/Quorix/app/splash_window.h"
#include "Client/Quorix/history/newspaper_picture.h"
#include "Client/Quorix/settings/client_log.h"
#include "Client/Quorix/settings/client_profile.h"
#include "Client/Quorix/settings/client_settings.h"
#include "Client/Quorix/settings/message_boxes.h"
#include "Client/Quorix/widgets/qt_test_application.h"
#include "Client/history/chronivo.h"
#include "Client/history/daybook_abi.h"
#include "Client/history/daybook/daybook_store.h"
#include "Platform/time/clock.h"
#include "Platform/files/components.h"
#include "Platform/files/file_copy.h"
#include "Platform/time/local_calendar.h"
#include "Platform/files/paths.h"
#include "Platform/testing/eventually.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::client {
namespace {

class RecordingBoxes : public platform::MessageBoxPresenter {
 public:
  platform::MessageBoxAnswer show(std::string_view text, std::string_view,
                                  const platform::MessageBoxStyle& style) override {
    texts.emplace_back(text);
    return platform::defaultAnswer(style);
  }
  std::vector<std::string> texts;
};

class FrameLeaves : public ::testing::Test {
 protected:
  void SetUp() override {
    widgets::testApplication();
    // The history library reads its roots from the environment.
    ::setenv("QUORIX_SYSTEM_DIR", (folder_ / "sys").c_str(), 1);
    ::setenv("QUORIX_DATA_ROOT", (folder_ / "data").c_str(), 1);
    savedPath_ = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    ::setenv("PATH", (folder_ / "bin").c_str(), 1);
    RememberWorkingDirectory(folder_.path());
    setMessageBoxPresenter(&boxes_);
    ASSERT_EQ(store_.open(folder_ / "user.settings"), settings::SettingsResult::Ok);
    setApplicationProfile(&profile_);
    frame_ = std::make_unique<CMainFrame>();
    QDir().mkpath(QUORIX_SCREENSHOTS);
  }
  void TearDown() override {
    frame_.reset();
    setApplicationProfile(nullptr);
    setMessageBoxPresenter(nullptr);
    RememberWorkingDirectory("");
    ::setenv("PATH", savedPath_.c_str(), 1);
    ::unsetenv("QUORIX_SYSTEM_DIR");
    ::unsetenv("QUORIX_DATA_ROOT");
  }

  void installComponent(const std::string& story) {
    ASSERT_TRUE(platform::makeFolders(folder_ / "sys/components").ok());
    ASSERT_TRUE(platform::copyFileToEnd(DAYBOOK_COMPONENT, platform::componentPath(DAYBOOK_PROG_ID), 0755).status.ok());
    const std::string data = platform::componentDataFolder(DAYBOOK_PROG_ID);
    ASSERT_TRUE(platform::makeFolders(data).ok());
    std::vector<history::HistoryItem> items;
    for (std::time_t shift : {-86'400L, 0L, 86'400L}) {
      std::tm local{};
      ASSERT_TRUE(platform::toLocalCalendar(platform::RealClock().now() + shift, local));
      history::HistoryItem item;
      item.day = local.tm_mday;
      item.month = local.tm_mon + 1;
      item.subtitle = "1901";
      item.story = story;
      item.link = "www.example.org/radio";
      items.push_back(item);
    }
    ASSERT_TRUE(history::writeDaybookStore(platform::joinPath(data, history::kDaybookStoreName),
                                           {{CHRONIVO_DATABASE, items}})
                    .ok());
  }

  bool waitFor(const std::function<bool()>& condition) {
    return quorix::testing::eventually([&] {
      QApplication::processEvents();
      return condition();
    });
  }

  quorix::testing::TempFolder folder_;
  std::string savedPath_;
  RecordingBoxes boxes_;
  settings::SettingsStore store_;
  Profile profile_{&store_};
  std::unique_ptr<CMainFrame> frame_;
};

TEST_F(FrameLeaves, ChronivoShowsTodaysItemInTheHistoryWindow) {
  installComponent("Marconi receives the first transatlantic radio signal");
  ASSERT_TRUE(writeNewspaperPicture(QString::fromStdString(folder_ / kNewspaperFile)));
  frame_->startChronivo();
  EXPECT_TRUE(frame_->timerRunning(5));
  EXPECT_EQ(frame_->timerPeriod(5), 2'100);
  frame_->runCommand(ID_CHRONIVO);
  ASSERT_TRUE(waitFor([&] { return frame_->chronivoHost().window() != nullptr; })) << ::testing::PrintToString(boxes_.texts);
  CChronivoWnd* window = frame_->chronivoHost().window();
  EXPECT_EQ(window->headingText(), "This day in history.");
  EXPECT_NE(window->bodyText().indexOf(", 1901\nMarconi receives the first transatlantic radio signal"), -1);
  EXPECT_EQ(window->pos(), QPoint(100, 100));
  EXPECT_TRUE(window->grab().save(QUORIX_SCREENSHOTS "/history_window_from_frame.png"));
  window->move(240, 160);
  window->OnCommand(32824);  // Close
  ASSERT_TRUE(waitFor([&] { return frame_->chronivoHost().window() == nullptr; }));
  int x = 0, y = 0;
  GetChronivoWindowPos(&x, &y);
  EXPECT_EQ(x, 240);
  EXPECT_EQ(y, 160);
  EXPECT_TRUE(boxes_.texts.empty());
}

TEST_F(FrameLeaves, WithoutTheComponentChronivoSaysSoAndNoTimerIsSet) {
  frame_->startChronivo();
  EXPECT_FALSE(frame_->timerRunning(5));
  frame_->runCommand(ID_CHRONIVO);
  EXPECT_EQ(boxes_.texts, (std::vector<std::string>{"No Chronivo server found"}));
}

TEST_F(FrameLeaves, ABackupRequestWithoutTheProgramIsLoggedNotShown) {
  frame_->backupRequested();
  EXPECT_TRUE(boxes_.texts.empty());
  frame_->runCommand(ID_BACKUP);
  frame_->runCommand(ID_TRACKER);
  EXPECT_EQ(boxes_.texts, (std::vector<std::string>{"Unable to execute backup.", "Unable to start Pendrake."}));
  std::vector<std::uint8_t> log;
  ASSERT_TRUE(platform::readWholeFile(folder_ / kClientLogName, 4096, log).ok());
  EXPECT_EQ(std::string(log.begin(), log.end()), "Unable to execute backup., Code = 2\n");
}

TEST_F(FrameLeaves, TheWorldClockTipListsTheChosenCities) {
  ASSERT_TRUE(profile_.ReplaceKeyValues(kKeyTimeZones, {"Sydney", "New Delhi", "New York", "Luxembourg City", "Tehran"}));
  widgets::CTipWnd* tip = frame_->tipWindow();
  ASSERT_NE(tip, nullptr);
  const QPoint at = QCursor::pos();
  tip->setCursorSource([at] { return at; });
  tip->setDesktopRect(QRect(0, 0, 1280, 1024));
  QCoreApplication::postEvent(frame_.get(),
                              new PrivateMessageEvent(PrivateMessage::UM_TRAYNOTIFY, kTrayIconId, WM_MOUSEMOVE));
  QApplication::processEvents();
  ASSERT_EQ(tip->GetToolCount(), 1);
  EXPECT_TRUE(tip->isActive());
  ASSERT_TRUE(tip->timerRunning(widgets::CTipWnd::kInitialDelayTimer));
  tip->OnTimer(widgets::CTipWnd::kInitialDelayTimer);
  EXPECT_TRUE(tip->isVisible());
  EXPECT_EQ(tip->GetBorderColor(), 0xC08000u);
  EXPECT_EQ(tip->GetTipBkColor(), 0xFFF4DDu);
  EXPECT_TRUE(tip->grab().save(QUORIX_SCREENSHOTS "/world_clock_tip.png"));
  // The ten-minute rebuild keeps the measured size and leaves the tip hidden.
  QRect before;
  ASSERT_TRUE(tip->GetToolSize(0, before));
  frame_->ShowWorldClockTip(true);
  QRect after;
  ASSERT_TRUE(tip->GetToolSize(0, after));
  EXPECT_EQ(after, before);
  ASSERT_TRUE(profile_.ReplaceKeyValues(kKeyTimeZones, {}));
  frame_->ShowWorldClockTip(false);
  EXPECT_EQ(tip->GetToolCount(), 0) << "no city: no tool";
}

TEST_F(FrameLeaves, AboutAndSplashShow) {
  CAboutDlg about;
  about.show();
  EXPECT_EQ(about.windowTitle(), "About Quorix");
  EXPECT_TRUE(about.grab().save(QUORIX_SCREENSHOTS "/about_quorix.png"));
  CSplashDlg splash;
  splash.show();
  EXPECT_TRUE(splash.grab().save(QUORIX_SCREENSHOTS "/splash.png"));
}

}  // namespace
}  // namespace quorix::client

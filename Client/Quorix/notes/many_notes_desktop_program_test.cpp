// The Quorix program itself on a desktop of its own (a private X display
// with a window manager and a tray; its files in a temporary folder, its
// server a fake one on 127.0.0.1), starting with many notes: the notes left
// on the screen reopen (120; 1,000 at the full scale) and more arrive from
// its server (150; 1,000) as soon as it has announced itself. A person
// asks for the tray menu again and again meanwhile and afterwards: it opens
// within a second every time, and as many notes show as are kept open.
// New Note then opens its note (the time it took is printed), and SIGTERM
// ends the program within a second.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <optional>
#include <set>
#include <thread>

#include "Client/Quorix/notes/post_office.h"
#include "Client/Quorix/notes/program_test_support.h"
#include "Platform/testing/desktop_session.h"
#include "Platform/testing/eventually.h"
#include "Platform/testing/lan_scale.h"
#include "Platform/testing/menu_watch.h"

namespace quorix::client {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using quorix::testing::DesktopSession;
using quorix::testing::MenuWatch;
using quorix::testing::WindowId;
using testing::Bytes;

const std::string kClient = "^Quorix$";
const std::string kNote = "^Note$";
constexpr const char* kLeftClosed = "Notes left on the screen and not opened again (too many notes open), Code = ";
constexpr const char* kWaiting = "Notes that arrived wait in the Inbox (too many notes open), Code = ";

struct Scale {
  int leftOnTheScreen;
  int arriving;
};
Scale scale() {
  if (quorix::testing::lanFullScale()) return {1000, 1000};
  return {120, 150};
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

class ManyNotesAtStartTest : public testing::NotesProgramTest {
 protected:
  void SetUp() override {
    if (const std::string missing = DesktopSession::missingPrograms(); !missing.empty()) {
      GTEST_SKIP() << "not installed: " << missing;
    }
    testing::NotesProgramTest::SetUp();
    std::string why;
    desktop_ = DesktopSession::start(why);
    ASSERT_TRUE(desktop_) << why;
    std::vector<NoteRecord> notes;
    for (int i = 0; i < scale().leftOnTheScreen; ++i) {
      notes.push_back(testing::noteWith("Left open " + std::to_string(i), kNoteFlagsReceivedNote));
      notes.back().sender = "pc9";
      notes.back().displayState = kNoteShown;
      notes.back().left = 20 + i % 100 * 5;
      notes.back().top = 20 + i % 100 * 3;
      notes.back().right = notes.back().left + 240;
      notes.back().bottom = notes.back().top + 160;
    }
    const std::string body = "{\\rtf1\\ansi A note left on the screen.\\par}";
    ASSERT_EQ(testing::saveNotes(store_, kInboxFolder, notes, {body.begin(), body.end()}).size(), notes.size());
  }
  void TearDown() override {
    if (pusher_.joinable()) pusher_.join();
    testing::NotesProgramTest::TearDown();
    desktop_.reset();
  }

  // The notes arrive one after the other on a thread of their own.
  void sendArrivals() {
    pusher_ = std::thread([this] {
      const std::string body = "{\\rtf1\\ansi A note that came at the start.\\par}";
      for (int i = 0; i < scale().arriving; ++i) {
        if (!push(testing::forwardedNote("Arrived " + std::to_string(i), Bytes(body.begin(), body.end())))) return;
        pushed_.fetch_add(1);
      }
    });
  }

  // The reopening and the arrivals are over: every note has come, and the
  // client log says how many notes were left closed and how many of those
  // that arrived wait. Or more note windows show than are kept open.
  bool startIsOver() {
    if (noteWindows() > CNoteManager::kMostOpenWindows) return true;
    if (pushed_.load() < scale().arriving) return false;
    const std::string log = clientLog();
    if (log.find(kLeftClosed) == std::string::npos) return false;
    const std::vector<NoteRecord> notes = inbox();
    if (notes.size() != static_cast<std::size_t>(scale().leftOnTheScreen + scale().arriving)) return false;
    const auto arrivedShown = std::count_if(notes.begin(), notes.end(), [](const NoteRecord& note) {
      return note.displayState == kNoteShown && note.subject.rfind("Arrived ", 0) == 0;
    });
    const auto waiting = scale().arriving - arrivedShown;
    return waiting == 0 || log.find(kWaiting + std::to_string(waiting) + "\n") != std::string::npos;
  }
  std::size_t noteWindows() const { return desktop_->windowsNamed(kNote).size(); }

  // Right-clicks the tray icon and waits for the menu; how long it took to
  // map, or nothing within the limit. The menu is then closed.
  std::optional<Clock::duration> askForTheTrayMenu(MenuWatch& menus, WindowId icon) {
    menus.clear();
    const Clock::time_point clicked = Clock::now();
    desktop_->rightClick(desktop_->box(icon).rect.center());
    xcb_window_t menu = 0;
    const std::optional<Clock::duration> took = menus.waitForMenu(clicked, 60s, &menu);
    if (!took) return took;
    desktop_->keys({"Escape"});
    EXPECT_TRUE(menus.waitForUnmap(menu, 20s)) << "the tray menu did not close";
    return took;
  }
  std::set<WindowId> shownWindows() {
    const std::vector<WindowId> windows = desktop_->windowsOfClass(kClient);
    return {windows.begin(), windows.end()};
  }

  std::unique_ptr<DesktopSession> desktop_;
  std::thread pusher_;
  std::atomic<int> pushed_{0};
};

TEST_F(ManyNotesAtStartTest, TheTrayMenuOpensWithinASecondWhileManyNotesComeAndAfterwards) {
  start(desktop_->environment());
  const WindowId icon = desktop_->waitForTrayIcon(kClient, 60s);
  ASSERT_NE(icon, 0u) << "no tray icon; " << readFile(dir_ + "/client.err");
  MenuWatch menus(desktop_->display().connect(), "Quorix");
  ASSERT_TRUE(menus.ready()) << "no connection to the display";
  sendArrivals();

  // The menu, asked for until the start is over and twice more.
  std::vector<double> openings;
  int after = 0;
  for (int round = 0; round < 200 && after < 2; ++round) {
    const std::optional<Clock::duration> took = askForTheTrayMenu(menus, icon);
    ASSERT_TRUE(took.has_value()) << "the tray menu did not open within a minute";
    openings.push_back(seconds(*took));
    if (startIsOver()) ++after;
  }
  ASSERT_EQ(after, 2) << "the notes were not all seen to; " << clientLog();
  const double slowest = *std::max_element(openings.begin(), openings.end());
  std::cout << scale().leftOnTheScreen << " notes left on the screen and " << scale().arriving
            << " arriving: " << noteWindows() << " notes shown; the tray menu opened after";
  for (const double opening : openings) std::cout << " " << opening;
  std::cout << " s\n";
  EXPECT_LT(slowest, 1.0);
  EXPECT_EQ(noteWindows(), CNoteManager::kMostOpenWindows);

  // New Note from the tray menu: the time until its note is seen (by a
  // program that looks at the window list every so often).
  const std::vector<WindowId> listed = desktop_->windowsNamed(kNote);
  const std::set<WindowId> notes(listed.begin(), listed.end());
  const std::set<WindowId> before = shownWindows();
  desktop_->rightClick(desktop_->box(icon).rect.center());
  const WindowId menu = desktop_->waitForPopup(kClient, before, 60s);
  ASSERT_NE(menu, 0u) << "the tray menu did not open";
  const Clock::time_point chosen = Clock::now();
  desktop_->keys({"n"});
  const WindowId note = desktop_->waitForWindow(kNote, 60s, notes);
  const double newNote = seconds(Clock::now() - chosen);
  ASSERT_NE(note, 0u) << "New Note opened no note";
  std::cout << "New Note: its note was seen after " << newNote << " s\n";

  int status = -1;
  const std::chrono::milliseconds took = terminate(status);
  EXPECT_EQ(status, 0);
  EXPECT_LT(took, 1s);
  std::cout << "SIGTERM: ended in " << took.count() << " ms\n";
}

}  // namespace
}  // namespace quorix::client

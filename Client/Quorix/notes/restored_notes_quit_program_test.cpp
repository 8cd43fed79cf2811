// The Quorix program itself on a desktop of its own (a private X display
// with a window manager and a tray; its files in a temporary folder, its
// server a fake one on 127.0.0.1), with as many notes reopened at start as
// it keeps open, run on two processors that busy loops keep busy. A person
// types into one of the notes and the program is told to end (SIGTERM): it
// is gone within a second, what was typed is in the note, and every note
// is still stored as left on the screen.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "Client/Quorix/app/program_test_fixture.h"
#include "Client/Quorix/notes/notes_test_support.h"
#include "Client/Quorix/notes/post_office.h"
#include "Platform/processes/named_event.h"
#include "Platform/files/paths.h"
#include "Platform/processes/process.h"
#include "Platform/testing/busy_cores.h"
#include "Platform/testing/eventually.h"
#include "Platform/testing/private_display.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::client {
namespace {

using namespace std::chrono_literals;
using testing::Bytes;
using testing::FakeServer;

constexpr const char* kLeftClosed = "Notes left on the screen and not opened again (too many notes open), Code = 1";
// One more than are kept open, so that the client log tells when the
// reopening is over.
constexpr int kShownNotes = static_cast<int>(CNoteManager::kMostOpenWindows) + 1;
// The note typed into: the last one reopened, on a place and of a size of
// its own.
constexpr int kTypedNote = kShownNotes - 2;
constexpr int kTypedLeft = 700, kTypedTop = 470, kTypedWidth = 300, kTypedHeight = 200;
constexpr const char* kTyped = "typed before the end";

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};

// A 32-bit value of a window's property; 0 when it has none.
std::uint32_t propertyValue(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
  const std::unique_ptr<xcb_get_property_reply_t, FreeReply> reply(
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_ANY, 0, 1), nullptr));
  if (reply == nullptr || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return 0;
  return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
}

class RestoredNotesQuitTest : public testing::QuorixProgramTest {
 protected:
  void SetUp() override {
    QuorixProgramTest::SetUp();
    platform::PrivateDisplay::Options desktop;
    desktop.width = 1024;
    desktop.height = 768;
    desktop.windowManager = true;
    desktop.panel = true;
    if (const std::string missing = platform::PrivateDisplay::missingPrograms(desktop); !missing.empty()) {
      GTEST_SKIP() << "not installed: " << missing;
    }
    std::string why;
    display_ = platform::PrivateDisplay::start(desktop, why);
    ASSERT_TRUE(display_) << why;
    CNotesStore store;
    store.SetBasePath(dir_);
    ASSERT_EQ(store.CreateDefaultFolders(), notes_code::kDone);
    std::vector<NoteRecord> notes;
    for (int i = 0; i < kShownNotes; ++i) {
      notes.push_back(client::testing::noteWith("Left open " + std::to_string(i), kNoteFlagsReceivedNote));
      notes.back().sender = "pc9";
      notes.back().displayState = kNoteShown;
      notes.back().left = 20 + i * 5;
      notes.back().top = 20 + i * 3;
      notes.back().right = notes.back().left + 240;
      notes.back().bottom = notes.back().top + 160;
    }
    notes[kTypedNote].flags = 0;  // a draft, which takes what is typed
    notes[kTypedNote].left = kTypedLeft;
    notes[kTypedNote].top = kTypedTop;
    notes[kTypedNote].right = kTypedLeft + kTypedWidth;
    notes[kTypedNote].bottom = kTypedTop + kTypedHeight;
    const std::string body = "{\\rtf1\\ansi A note left on the screen.\\par}";
    ids_ = client::testing::saveNotes(store, kInboxFolder, notes, {body.begin(), body.end()});
    ASSERT_EQ(ids_.size(), static_cast<std::size_t>(kShownNotes));
  }
  // Starts the program on the desktop, on the first two processors only.
  void start() {
    platform::StartOptions options = programOptions(dir_ + "/client.err");
    for (std::string& entry : options.environment) {
      if (entry.rfind("QT_QPA_PLATFORM=", 0) == 0) entry = "QT_QPA_PLATFORM=xcb";
    }
    options.environment.push_back("DISPLAY=" + display_->name());
    ASSERT_TRUE(quorix::testing::startOnTwoCores([&] {
      client_ = &startProgram(options);
      return true;
    }));
  }
  // The note window of the typed note's size, 0 while there is none.
  xcb_window_t typedNoteWindow() {
    for (const xcb_window_t window : display_->managedWindows()) {
      int x = 0, y = 0, width = 0, height = 0;
      if (display_->placeOnScreen(window, x, y, width, height) && width == kTypedWidth && height == kTypedHeight) {
        return window;
      }
    }
    return 0;
  }
  // The X server's time now: the time of a change to a window of the test's own.
  std::uint32_t serverTime() {
    xcb_connection_t* c = display_->connection();
    if (clock_ == 0) {
      clock_ = display_->newWindow();
      const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
      xcb_change_window_attributes(c, clock_, XCB_CW_EVENT_MASK, &mask);
    }
    const std::uint32_t value = 1;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, clock_, display_->atom("QX_CLOCK"), XCB_ATOM_CARDINAL, 32, 1,
                        &value);
    xcb_flush(c);
    std::uint32_t time = 0;
    quorix::testing::eventually(
        [&] {
          for (xcb_generic_event_t* event = xcb_poll_for_event(c); event != nullptr; event = xcb_poll_for_event(c)) {
            if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
              time = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
            }
            std::free(event);
          }
          return time != 0;
        },
        10s, 5ms);
    return time;
  }
  // The time of the last key or click the program took in the window (the
  // toolkit keeps it in the window, or in the window it names for it).
  std::uint32_t lastInputTaken(xcb_window_t window) {
    xcb_connection_t* c = display_->connection();
    const xcb_window_t holder = propertyValue(c, window, display_->atom("_NET_WM_USER_TIME_WINDOW"));
    return propertyValue(c, holder != 0 ? holder : window, display_->atom("_NET_WM_USER_TIME"));
  }
  std::unique_ptr<platform::PrivateDisplay> display_;
  xcb_window_t clock_ = 0;
  std::vector<std::uint32_t> ids_;
  platform::ChildProcess* client_ = nullptr;
};

TEST_F(RestoredNotesQuitTest, SigtermWithEveryNoteReopenedEndsWithinASecondOnTwoBusyCoresAndKeepsWhatWasTyped) {
  quorix::testing::BusyCores busy;
  start();
  Bytes datagram;
  ASSERT_TRUE(server_.nextDatagram(datagram, 60s)) << readFile(dir_ + "/client.err");
  ASSERT_TRUE(quorix::testing::eventually(
      [&] { return readFile(dir_ + "/QuorixCliLog").find(kLeftClosed) != std::string::npos; }, 60s, 20ms))
      << readFile(dir_ + "/QuorixCliLog");

  // A click into the note's text, and the words typed; then one key more
  // once the server's clock has passed them: when the program has taken
  // that key, it has taken every one before it.
  xcb_window_t note = 0;
  ASSERT_TRUE(quorix::testing::eventually([&] { return (note = typedNoteWindow()) != 0; }, 30s, 20ms));
  int x = 0, y = 0, width = 0, height = 0;
  ASSERT_TRUE(display_->placeOnScreen(note, x, y, width, height));
  ASSERT_TRUE(display_->input({"mousemove", std::to_string(x + width / 2), std::to_string(y + height / 2), "click", "1"}));
  ASSERT_TRUE(quorix::testing::eventually(
      [&] {
        return propertyValue(display_->connection(), display_->root(), display_->atom("_NET_ACTIVE_WINDOW")) == note;
      },
      30s, 20ms))
      << "the note clicked did not become active";
  ASSERT_TRUE(display_->input({"type", kTyped}));
  const std::uint32_t typed = serverTime();
  ASSERT_NE(typed, 0u);
  ASSERT_TRUE(display_->input({"key", "shift"}));
  ASSERT_TRUE(quorix::testing::eventually([&] { return lastInputTaken(note) >= typed; }, 30s, 20ms))
      << "the note did not take the keys";

  const auto signalled = std::chrono::steady_clock::now();
  client_->signal(SIGTERM);
  int status = -1;
  ASSERT_TRUE(client_->wait(30s, &status).ok()) << readFile(dir_ + "/client.err");
  const auto took = std::chrono::steady_clock::now() - signalled;
  EXPECT_LT(took, 1s);
  EXPECT_EQ(status, 0);
  std::cout << "SIGTERM with " << kShownNotes - 1 << " notes open: ended in "
            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms\n";

  CNotesStore store;
  store.SetBasePath(dir_);
  std::vector<NoteRecord> inbox;
  ASSERT_EQ(store.ReadFolderHeaders(kInboxFolder, inbox, true), notes_code::kHeadersRead);
  ASSERT_EQ(inbox.size(), static_cast<std::size_t>(kShownNotes));
  for (const NoteRecord& stored : inbox) EXPECT_EQ(stored.displayState, kNoteShown) << stored.noteId;
  NoteRecord record;
  std::vector<std::uint8_t> body;
  ASSERT_EQ(client::testing::readNote(store, kInboxFolder, ids_[kTypedNote], record, body), notes_code::kNoteOpened);
  EXPECT_NE(std::string(body.begin(), body.end()).find(kTyped), std::string::npos)
      << std::string(body.begin(), body.end());
}

}  // namespace
}  // namespace quorix::client

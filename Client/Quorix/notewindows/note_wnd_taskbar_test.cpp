// Note windows on a real X display managed by a window manager (a private
// Xvfb with openbox): every note stays out of the taskbar and the pager,
// whichever way it opens (new from the tray, received, reply, forward,
// reopened from the browser, shown again by Show All) and after its window
// is hidden and shown again (Stay on Top chosen from its menu). What the
// taskbar reads is the window manager's own record of each window's state
// (_NET_WM_STATE), read here from the X server. Without Xvfb and openbox
// installed the tests are skipped.
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "Client/Quorix/notewindows/note_window_test_support.h"
#include "Client/Quorix/widgets/desktop_test.h"
#include "Client/Quorix/widgets/owner_menu.h"
#include "Client/Quorix/widgets/qt_test_wait.h"

namespace quorix::client::notewindows {
namespace {

using testing::chooseFromNoteMenu;
using testing::expectScreenshot;
using testing::NoteWindowTest;
using widgets::eventuallyInEventLoop;

const std::vector<std::string> kOffTaskbar = {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"};

std::string joined(const std::vector<std::string>& names) {
  std::ostringstream out;
  for (const std::string& name : names) out << name << ' ';
  return out.str();
}

class NoteTaskbarTest : public NoteWindowTest {
 protected:
  void SetUp() override {
    widgets::startPrivateDesktop(widgets::managedDesktop(800, 600), display_);
    if (display_ == nullptr) return;
    NoteWindowTest::SetUp();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  }

  // True once the window manager manages the note's window and records it
  // as kept off the taskbar and the pager; what it records is in *states.
  bool offTaskbar(CNoteWnd* note, std::string* states = nullptr) {
    // The X window shown now (the toolkit may have made it anew).
    const auto window = static_cast<xcb_window_t>(note->windowHandle()->winId());
    const bool kept = eventuallyInEventLoop(
        [&] {
          const std::vector<xcb_window_t> managed = display_->managedWindows();
          if (std::find(managed.begin(), managed.end(), window) == managed.end()) return false;
          const std::vector<std::string> names = display_->atomNames(window, "_NET_WM_STATE");
          return std::all_of(kOffTaskbar.begin(), kOffTaskbar.end(), [&](const std::string& wanted) {
            return std::find(names.begin(), names.end(), wanted) != names.end();
          });
        },
        20'000);
    if (states != nullptr) {
      *states = "state: " + joined(display_->atomNames(window, "_NET_WM_STATE")) +
                "type: " + joined(display_->atomNames(window, "_NET_WM_WINDOW_TYPE"));
    }
    return kept;
  }

  CNoteWnd* lastWindow() { return dynamic_cast<CNoteWnd*>(manager_->windows().back()); }

  // A note from pc7 in the Inbox, shown as a note that arrives is.
  CNoteWnd* receive(const std::string& subject) {
    NoteRecord received = client::testing::noteWith(subject, kNoteFlagsReceivedNote);
    received.sender = "pc7";
    received.left = 300;
    received.top = 80;
    received.right = 520;
    received.bottom = 260;
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Lunch at noon.\\par}";
    const std::uint32_t id =
        client::testing::saveNote(store_, "Inbox", received, std::vector<std::uint8_t>(rtf.begin(), rtf.end()));
    EXPECT_EQ(manager_->ShowNote("Inbox", id, 1), 1);
    return lastWindow();
  }

  platform::PrivateDisplay* display_ = nullptr;
};

TEST_F(NoteTaskbarTest, EveryNoteStaysOffTheTaskbarWhicheverWayItOpens) {
  std::string states;
  // New Note, as the tray menu asks for it.
  ASSERT_EQ(manager_->NewNote(), 1);
  CNoteWnd* fresh = lastWindow();
  EXPECT_TRUE(offTaskbar(fresh, &states)) << "a new note: " << states;
  QTest::keyClicks(fresh->body(), "Written here");
  expectScreenshot(*fresh, "note_window_x11_new");

  CNoteWnd* received = receive("Lunch");
  EXPECT_TRUE(offTaskbar(received, &states)) << "a received note: " << states;

  // Send, then Reply (and Forward) from the received note's menu.
  ASSERT_TRUE(chooseFromNoteMenu(received, {"&Send", "&Reply"}));
  CNoteWnd* reply = lastWindow();
  ASSERT_NE(reply, received);
  EXPECT_TRUE(offTaskbar(reply, &states)) << "a reply: " << states;
  expectScreenshot(*reply, "note_window_x11_reply");
  ASSERT_TRUE(chooseFromNoteMenu(received, {"&Send", "&Forward"}));
  CNoteWnd* forward = lastWindow();
  ASSERT_NE(forward, reply);
  EXPECT_TRUE(offTaskbar(forward, &states)) << "a forwarded note: " << states;

  // Saved and hidden from its menu, then opened again as the browser does.
  ASSERT_TRUE(chooseFromNoteMenu(fresh, {"&Save"}));
  const std::uint32_t id = fresh->record.noteId;
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(chooseFromNoteMenu(fresh, {"&Hide"}));
  ASSERT_EQ(manager_->ShowNote("Draft", id, 0), 1);
  CNoteWnd* reopened = lastWindow();
  EXPECT_TRUE(offTaskbar(reopened, &states)) << "a note reopened: " << states;
  EXPECT_EQ(reopened->body()->toPlainText(), "Written here");
}

TEST_F(NoteTaskbarTest, ANoteStaysOffTheTaskbarWhenItsWindowIsShownAgain) {
  std::string states;
  ASSERT_EQ(manager_->NewNote(), 1);
  CNoteWnd* note = lastWindow();
  ASSERT_TRUE(offTaskbar(note, &states)) << states;
  // Stay on Top, chosen from the note's menu, and chosen again, shows the
  // window anew each time.
  for (const std::uint32_t onTop : {1u, 0u}) {
    SCOPED_TRACE(onTop);
    ASSERT_TRUE(chooseFromNoteMenu(note, {"Stay on To&p"}));
    EXPECT_EQ(note->record.stayOnTop, onTop);
    EXPECT_TRUE(offTaskbar(note, &states)) << states;
  }
  expectScreenshot(*note, "note_window_x11_shown_again");
}

}  // namespace
}  // namespace quorix::client::notewindows

// What the window tests on a managed private display share: a person's
// steps while the program runs its menus and dialogs in event loops of
// their own, and the desktop with the main frame, its tray icon and the
// notes, read through the window manager: which window is in front of
// which (_NET_CLIENT_LIST_STACKING) and which has the keyboard
// (_NET_ACTIVE_WINDOW). Pictures of the whole screen go to
// build/screenshots/.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Client/Quorix/app/frame_chronivo.h"
#include "Client/Quorix/app/frame_desktop_test.h"
#include "Client/Quorix/app/main_frame.h"
#include "Client/Quorix/app/qt_message_boxes.h"
#include "Client/Quorix/history/newspaper_picture.h"
#include "Client/Quorix/inventory/request_test_support.h"
#include "Client/Quorix/inventory/scripted_server.h"
#include "Client/Quorix/app/frame_test_support.h"
#include "Client/Quorix/notes/notes_test_support.h"
#include "Client/Quorix/notesbrowser/browser_frame_wnd.h"
#include "Client/Quorix/notesbrowser/browser_views.h"
#include "Client/Quorix/notewindows/note_toolbar.h"
#include "Client/Quorix/notewindows/note_wnd.h"
#include "Client/Quorix/pickers/send_to_dlg.h"
#include "Client/Quorix/settings/client_log.h"
#include "Client/Quorix/settings/client_profile.h"
#include "Client/Quorix/settings/message_boxes.h"
#include "Client/Quorix/vocabulary/command_ids.h"
#include "Client/Quorix/widgets/color_tree_ctrl.h"
#include "Client/Quorix/widgets/desktop_test.h"
#include "Client/Quorix/widgets/flex_grid.h"
#include "Client/Quorix/widgets/owner_menu.h"
#include "Client/Quorix/widgets/qt_test_wait.h"
#include "Platform/settings/settings_store.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::client::testing {

using widgets::eventuallyInEventLoop;

// The 32-bit values of a window-list property of the root window.
inline std::vector<xcb_window_t> rootWindowList(const platform::PrivateDisplay& display, const char* property) {
  xcb_connection_t* c = display.connection();
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      c, xcb_get_property(c, 0, display.root(), display.atom(property), XCB_ATOM_WINDOW, 0, 4096), nullptr);
  std::vector<xcb_window_t> windows;
  if (reply != nullptr && reply->format == 32 && reply->type == XCB_ATOM_WINDOW) {
    const auto* values = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    windows.assign(values, values + xcb_get_property_value_length(reply) / 4);
  }
  std::free(reply);
  return windows;
}

inline xcb_window_t xWindowOf(const QWidget* widget) {
  return widget != nullptr && widget->windowHandle() != nullptr
             ? static_cast<xcb_window_t>(widget->windowHandle()->winId())
             : xcb_window_t{XCB_NONE};
}

// Runs a person's steps while the program runs its menus and dialogs in
// event loops of their own: each step acts once its window is ready. A menu
// or dialog still open once the time is up is closed, so no test waits for
// a person.
class Script {
 public:
  struct Step {
    std::string what;
    std::function<bool()> ready;
    std::function<bool()> act;
  };
  // True once every step has acted and no menu or modal window is left.
  bool run(std::vector<Step> steps, const std::function<void()>& start, int limitMs = 20'000) {
    steps_ = std::move(steps);
    next_ = 0;
    failed_.clear();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (next_ >= steps_.size() || !failed_.empty()) return;
      Step& step = steps_[next_];
      if (!step.ready()) return;
      if (!step.act()) {
        failed_ = step.what + (describe ? "; " + describe() : std::string());
        return;
      }
      ++next_;
    });
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [&] {
      if (failed_.empty() && next_ < steps_.size()) {
        failed_ = "timed out before: " + steps_[next_].what + (describe ? "; " + describe() : std::string());
      }
      if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    poll.start(20);
    giveUp.start(limitMs);
    start();
    const bool done = eventuallyInEventLoop(
        [&] {
          return (next_ == steps_.size() || !failed_.empty()) && QApplication::activePopupWidget() == nullptr &&
                 QApplication::activeModalWidget() == nullptr;
        },
        limitMs + 5'000);
    return done && failed_.empty() && next_ == steps_.size();
  }
  const std::string& failure() const { return failed_; }
  // What a time-out adds to the failure (the windows as they stand).
  std::function<std::string()> describe;

 private:
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  std::string failed_;
};

class WindowStackingTest : public FrameDesktopTest {
 protected:
  WindowStackingTest() : FrameDesktopTest("qx_window_stacking") {}

  void SetUp() override {
    FrameDesktopTest::SetUp();
    if (!onDesktop() || HasFatalFailure()) return;
    boxes_ = std::make_unique<QtMessageBoxes>();
    setMessageBoxPresenter(boxes_.get());
    // My Network's list comes from a server on 127.0.0.1 (see openMyNetwork).
    frame_ = std::make_unique<CMainFrame>(nullptr, [this] {
      return client::testing::loopbackTarget(listing_ != nullptr ? listing_->port() : client::testing::closedPort());
    });
  }
  void TearDown() override {
    if (otherProgram_ != XCB_NONE) {
      xcb_destroy_window(display_->connection(), otherProgram_);
      xcb_flush(display_->connection());
    }
    frame_.reset();
    QApplication::processEvents();
    setMessageBoxPresenter(nullptr);
    boxes_.reset();
    FrameDesktopTest::TearDown();
  }

  // A click in the middle of the widget, where the toolkit places it.
  bool clickOn(const QWidget* widget, int button = 1) {
    return clickAt(widget->mapToGlobal(widget->rect().center()), button);
  }

  // The position of the window in the window manager's stacking, bottom
  // first; -1 when it does not manage it.
  int stackingIndex(const QWidget* window) const { return stackingIndexOf(xWindowOf(window)); }
  bool inFrontOf(const QWidget* upper, const QWidget* lower) const {
    const int up = stackingIndex(upper);
    const int down = stackingIndex(lower);
    return up >= 0 && down >= 0 && up > down;
  }
  xcb_window_t activeWindow() const {
    const std::vector<xcb_window_t> active = rootWindowList(*display_, "_NET_ACTIVE_WINDOW");
    return active.empty() ? xcb_window_t{XCB_NONE} : active.front();
  }
  bool hasTheKeyboard(const QWidget* window) const { return activeWindow() == xWindowOf(window); }
  // The windows from the bottom up by their titles, and the one with the
  // keyboard, for failure messages.
  std::string stacking() const {
    std::string out;
    for (const xcb_window_t window : rootWindowList(*display_, "_NET_CLIENT_LIST_STACKING")) {
      std::string name = std::to_string(window);
      for (QWidget* shown : QApplication::topLevelWidgets()) {
        if (shown->windowHandle() == nullptr || xWindowOf(shown) != window) continue;
        name = shown->windowTitle().isEmpty() ? std::string(shown->metaObject()->className())
                                              : shown->windowTitle().toStdString();
        if (const auto* note = qobject_cast<const notewindows::CNoteWnd*>(shown)) {
          name += " \"" + note->record.subject + "\"";
        }
      }
      if (window == activeWindow()) name += " (keyboard)";
      out += (out.empty() ? "" : " < ") + name;
    }
    return "from the bottom: " + out;
  }

  // What the screen shows, as build/screenshots/<name>.png, once the windows
  // have had a moment to paint what came into view.
  void saveScreen(const QString& name) {
    eventuallyInEventLoop([] { return false; }, 300);
    const QString folder = QStringLiteral(QUORIX_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(QApplication::primaryScreen()->grabWindow(0).save(folder + "/" + name + ".png", "PNG"))
        << name.toStdString();
  }

  QWidget* visibleWindowTitled(const QString& title) const {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window->isVisible() && window->windowTitle() == title) return window;
    }
    return nullptr;
  }
  // Show Notes, as the tray menu asks for it; the browser is there once it
  // has the keyboard.
  notesbrowser::CBrowserFrameWnd* openBrowser() {
    EXPECT_TRUE(client::testing::chooseFromTrayMenu(*frame_, ID_SHOW_NOTES));
    QWidget* browser = nullptr;
    EXPECT_TRUE(eventuallyInEventLoop(
        [&] {
          browser = visibleWindowTitled("Notes Browser");
          return browser != nullptr && browser->windowHandle()->isExposed() && hasTheKeyboard(browser);
        },
        10'000))
        << stacking();
    return qobject_cast<notesbrowser::CBrowserFrameWnd*>(browser);
  }
  notewindows::CNoteWnd* lastNote() {
    return dynamic_cast<notewindows::CNoteWnd*>(frame_->noteManager().windows().back());
  }
  bool shown(const QWidget* window) {
    return eventuallyInEventLoop(
        [&] { return window->windowHandle() != nullptr && window->windowHandle()->isExposed() && stackingIndex(window) >= 0; },
        10'000);
  }
  // My Network, as the tray menu asks for it, with its list of PCs from a
  // server that lists one; it is there once it has the keyboard.
  QWidget* openMyNetwork() {
    frame_->OpenNetworkDocument();  // as the program does at start
    listing_ = std::make_unique<client::testing::ScriptedServer>(
        client::testing::readExactly(2),
        client::testing::statusReply(0x2007, 1, client::testing::entriesOf({{"desk1", "Windows 2000", 0x1004}})));
    EXPECT_TRUE(client::testing::chooseFromTrayMenu(*frame_, ID_MY_NETWORK));
    EXPECT_TRUE(eventuallyInEventLoop(
        [&] { return frame_->windowHandle()->isExposed() && hasTheKeyboard(frame_.get()) && frame_->pcList().GetCount() == 1; },
        10'000))
        << stacking();
    return frame_.get();
  }
  // New Note from My Network's toolbar, moved over it.
  notewindows::CNoteWnd* newNoteFromMyNetwork(int width) {
    QWidget* button = nullptr;
    for (QToolBar* bar : frame_->findChildren<QToolBar*>()) {
      for (QAction* action : bar->actions()) {
        if (action->text() == "New Note") button = bar->widgetForAction(action);
      }
    }
    const std::size_t before = frame_->noteManager().windows().size();
    if (button == nullptr || !clickOn(button) ||
        !eventuallyInEventLoop([&] { return frame_->noteManager().windows().size() > before; })) {
      return nullptr;
    }
    notewindows::CNoteWnd* note = lastNote();
    if (!shown(note)) return nullptr;
    note->setGeometry(260, 140, width, 280);
    return note;
  }
  // A draft, opened with a double click on its row in the browser's Draft
  // folder, over the browser.
  notewindows::CNoteWnd* openDraftFromTheBrowser(notesbrowser::CBrowserFrameWnd* browser, int width) {
    NoteRecord draft = client::testing::noteWith("Draft to send");
    draft.left = 260;
    draft.top = 140;
    draft.right = 260 + width;
    draft.bottom = 420;
    const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Dear all,\\par}";
    client::testing::saveNote(frame_->notesStore(), "Draft", draft, std::vector<std::uint8_t>(rtf.begin(), rtf.end()));
    widgets::CColorTreeCtrl* tree = browser->leftView()->tree();
    QTreeWidgetItem* folder = nullptr;
    for (QTreeWidgetItem* item = tree->GetChildItem(tree->GetRootItem()); item != nullptr;
         item = tree->GetNextSiblingItem(item)) {
      if (tree->GetItemText(item) == "Draft") folder = item;
    }
    if (folder == nullptr) return nullptr;
    widgets::CMSFlexGrid* grid = browser->listView()->grid();
    if (!clickAt(tree->viewport()->mapToGlobal(tree->visualItemRect(folder).center())) ||
        !eventuallyInEventLoop([&] { return grid->GetRowData(1) != 0; })) {
      return nullptr;
    }
    const QRect row = grid->visualRect(grid->model()->index(0, 0));
    const std::size_t before = frame_->noteManager().windows().size();
    if (!clickAt(grid->viewport()->mapToGlobal(row.center()), 1, 2) ||
        !eventuallyInEventLoop([&] { return frame_->noteManager().windows().size() > before; })) {
      return nullptr;
    }
    notewindows::CNoteWnd* note = lastNote();
    return shown(note) ? note : nullptr;
  }
  // New Note from the tray menu while the browser is open, moved over the
  // browser.
  notewindows::CNoteWnd* newNoteFromTheTray(int width) {
    if (!client::testing::chooseFromTrayMenu(*frame_, ID_NEW_NOTE)) return nullptr;
    notewindows::CNoteWnd* note = lastNote();
    if (!shown(note)) return nullptr;
    note->setGeometry(260, 140, width, 280);
    return note;
  }
  bool clickIntoBody(notewindows::CNoteWnd* note) {
    return clickOn(note->body()->viewport()) &&
           eventuallyInEventLoop([&] { return hasTheKeyboard(note) && note->body()->hasFocus(); }, 10'000);
  }

  // Steps: a menu opened (by `open`, a right click say), and the entries
  // of these texts clicked in turn, each in the menu that shows then (an
  // entry with a submenu opens it).
  std::vector<Script::Step> chooseFromMenu(const std::string& opening, std::function<bool()> open,
                                           const QStringList& entries) {
    std::vector<Script::Step> steps = {{opening, [] { return true; }, std::move(open)}};
    auto menu = std::make_shared<widgets::COwnerMenu*>(nullptr);
    for (const QString& entry : entries) {
      steps.push_back(
          {"the menu shows " + entry.toStdString(),
           [menu, entry] {
             *menu = qobject_cast<widgets::COwnerMenu*>(QApplication::activePopupWidget());
             return *menu != nullptr && (*menu)->windowHandle() != nullptr && (*menu)->windowHandle()->isExposed() &&
                    entryOf(**menu, entry) != nullptr;
           },
           [this, menu, entry] {
             QAction* action = entryOf(**menu, entry);
             return clickAt((*menu)->mapToGlobal((*menu)->actionGeometry(action).center()));
           }});
    }
    return steps;
  }
  static QAction* entryOf(widgets::COwnerMenu& menu, const QString& text) {
    for (QAction* action : menu.actions()) {
      const widgets::OwnerMenuItem* item = menu.itemOf(action);
      if (item != nullptr && item->textEntry && static_cast<const widgets::OwnerMenuTextItem*>(item)->text == text) {
        return action;
      }
    }
    return nullptr;
  }
  // Steps: the note's menu opened with a right click in its body, and the
  // entries of these texts clicked.
  std::vector<Script::Step> chooseFromNoteMenu(notewindows::CNoteWnd* note, const QStringList& entries) {
    return chooseFromMenu("right click in the note", [this, note] { return clickOn(note->body()->viewport(), 3); },
                          entries);
  }
  std::vector<Script::Step> chooseFromNoteMenu(notewindows::CNoteWnd* note, const QString& entry) {
    return chooseFromNoteMenu(note, QStringList{entry});
  }
  // Steps: the tray menu opened with a right click on the frame's icon (see
  // addTrayIcon), and its entry of this text clicked.
  std::vector<Script::Step> chooseFromTrayMenu(const QString& entry) {
    return chooseFromMenu("right click on the tray icon", [this] { return clickAt(trayIcon_.center(), 3); },
                          {entry});
  }

  // A received note from pc7 shown at the place, as the program shows one
  // that arrives; received notes stay on top.
  notewindows::CNoteWnd* receivedNote(const std::string& subject, const QRect& place, bool stayOnTop = true) {
    NoteRecord arrived = client::testing::noteWith(subject, kNoteFlagsReceivedNote);
    arrived.sender = "pc7";
    arrived.stayOnTop = stayOnTop ? 1 : 0;
    arrived.left = place.left();
    arrived.top = place.top();
    arrived.right = place.left() + place.width();
    arrived.bottom = place.top() + place.height();
    const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 " + subject + ".\\par}";
    const std::uint32_t id = client::testing::saveNote(frame_->notesStore(), "Inbox", arrived,
                                                       std::vector<std::uint8_t>(rtf.begin(), rtf.end()));
    if (id == 0 || frame_->noteManager().ShowNote("Inbox", id, 2) != 1) return nullptr;
    notewindows::CNoteWnd* note = lastNote();
    return shown(note) ? note : nullptr;
  }
  // A window of another program (the test's own X connection) over the
  // place, brought to the top (as its taskbar button would) and clicked
  // into: it has the keyboard then. It goes with the test.
  xcb_window_t clickIntoAnotherProgram(const QRect& place) {
    if (otherProgram_ == XCB_NONE) {
      otherProgram_ = display_->newWindow();
      // Grey, so that the pictures show it.
      const std::uint32_t grey = 0xA0A0A0;
      xcb_change_window_attributes(display_->connection(), otherProgram_, XCB_CW_BACK_PIXEL, &grey);
      // It takes the keyboard when clicked, not when it first shows: a
      // window manager that gave it the keyboard at once would put the notes
      // above it again before the click, which would then land on a note.
      const std::uint32_t noUserTime = 0;
      xcb_change_property(display_->connection(), XCB_PROP_MODE_REPLACE, otherProgram_,
                          display_->atom("_NET_WM_USER_TIME"), XCB_ATOM_CARDINAL, 32, 1, &noUserTime);
      xcb_map_window(display_->connection(), otherProgram_);
    }
    const std::uint32_t values[] = {static_cast<std::uint32_t>(place.x()), static_cast<std::uint32_t>(place.y()),
                                    static_cast<std::uint32_t>(place.width()),
                                    static_cast<std::uint32_t>(place.height()), XCB_STACK_MODE_ABOVE};
    xcb_configure_window(display_->connection(), otherProgram_,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_STACK_MODE,
                         values);
    xcb_flush(display_->connection());
    QRect shownAt;
    const bool placed = eventuallyInEventLoop(
        [&] {
          int x = 0, y = 0, width = 0, height = 0;
          if (!display_->placeOnScreen(otherProgram_, x, y, width, height)) return false;
          shownAt = QRect(x, y, width, height);
          // On top of the program's windows that do not stay on top.
          const int at = stackingIndexOf(otherProgram_);
          const auto above = [&](const QWidget* window) {
            return !window->isVisible() || window->windowHandle() == nullptr ||
                   window->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint) || stackingIndex(window) < at;
          };
          const QWidgetList windows = QApplication::topLevelWidgets();
          return at >= 0 && shownAt.size() == place.size() && std::all_of(windows.begin(), windows.end(), above);
        },
        10'000);
    if (!placed || !clickAt(shownAt.center()) ||
        !eventuallyInEventLoop([&] { return activeWindow() == otherProgram_; }, 10'000)) {
      return XCB_NONE;
    }
    return otherProgram_;
  }
  int stackingIndexOf(xcb_window_t window) const {
    const std::vector<xcb_window_t> order = rootWindowList(*display_, "_NET_CLIENT_LIST_STACKING");
    const auto found = std::find(order.begin(), order.end(), window);
    return found == order.end() ? -1 : static_cast<int>(found - order.begin());
  }
  // The window is in front of each of the others.
  template <class Windows>
  bool inFrontOfAll(const QWidget* upper, const Windows& lowers) const {
    return std::all_of(lowers.begin(), lowers.end(), [&](const QWidget* lower) { return inFrontOf(upper, lower); });
  }

  // A step: once the modal window of type W is shown with the keyboard.
  template <class W>
  static std::function<bool()> modalShown() {
    return [] {
      auto* window = qobject_cast<W*>(QApplication::activeModalWidget());
      return window != nullptr && window->windowHandle()->isExposed() && QApplication::activeWindow() == window;
    };
  }

  // Afterwards: the note is in front of the window it came from and has the
  // keyboard, and the keys typed go into its body.
  void expectNoteInFrontWithTheKeyboard(notewindows::CNoteWnd* note, QWidget* behind, const QString& picture) {
    EXPECT_TRUE(eventuallyInEventLoop([&] { return inFrontOf(note, behind) && hasTheKeyboard(note); }, 10'000))
        << stacking();
    saveScreen(picture);
    ASSERT_TRUE(type("xyz"));
    EXPECT_TRUE(eventuallyInEventLoop([&] { return note->body()->toPlainText().contains("xyz"); }, 10'000))
        << "the keys went elsewhere; " << stacking();
    EXPECT_TRUE(inFrontOf(note, behind)) << stacking();
  }

  std::unique_ptr<QtMessageBoxes> boxes_;
  std::unique_ptr<client::testing::ScriptedServer> listing_;
  xcb_window_t otherProgram_ = XCB_NONE;
};

}  // namespace quorix::client::testing

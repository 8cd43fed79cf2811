// Which window is in front, and which has the keyboard, on a real X display
// managed by a window manager (a private Xvfb with openbox), with the
// program's windows driven by real input (the X test extension): clicks on
// menus, buttons and fields, and keys typed. What is in front is the window
// manager's own stacking of its windows (_NET_CLIENT_LIST_STACKING), and the
// window with the keyboard its active window, both read from the X server;
// the keys typed afterwards show where they went. A picture of the whole
// screen is saved at each step. Without Xvfb, openbox and xdotool installed
// the tests are skipped.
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
#include "Client/Quorix/app/main_frame.h"
#include "Client/Quorix/history/newspaper_picture.h"
#include "Client/Quorix/app/qt_message_boxes.h"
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

namespace quorix::client {
namespace {

using widgets::eventuallyInEventLoop;

// The 32-bit values of a window-list property of the root window.
std::vector<xcb_window_t> rootWindowList(const platform::PrivateDisplay& display, const char* property) {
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

xcb_window_t xWindowOf(const QWidget* widget) {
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
        failed_ = step.what;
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

class WindowStackingTest : public widgets::DesktopTest {
 protected:
  WindowStackingTest() : DesktopTest(widgets::managedDesktop(1024, 768)) {}

  void SetUp() override {
    DesktopTest::SetUp();
    if (!onDesktop()) return;
    RememberWorkingDirectory(folder_.path());
    ASSERT_EQ(store_.open(folder_ / "user.settings"), settings::SettingsResult::Ok);
    setApplicationProfile(&profile_);
    boxes_ = std::make_unique<QtMessageBoxes>();
    setMessageBoxPresenter(boxes_.get());
    // My Network's list comes from a server on 127.0.0.1 (see openMyNetwork).
    frame_ = std::make_unique<CMainFrame>(nullptr, [this] {
      return client::testing::loopbackTarget(listing_ != nullptr ? listing_->port() : client::testing::closedPort());
    });
  }
  void TearDown() override {
    frame_.reset();
    QApplication::processEvents();
    setMessageBoxPresenter(nullptr);
    boxes_.reset();
    setApplicationProfile(nullptr);
    RememberWorkingDirectory("");
  }

  // A click in the middle of the widget, where the toolkit places it.
  bool clickOn(const QWidget* widget, int button = 1) {
    return clickAt(widget->mapToGlobal(widget->rect().center()), button);
  }

  // The position of the window in the window manager's stacking, bottom
  // first; -1 when it does not manage it.
  int stackingIndex(const QWidget* window) const {
    const std::vector<xcb_window_t> order = rootWindowList(*display_, "_NET_CLIENT_LIST_STACKING");
    const auto found = std::find(order.begin(), order.end(), xWindowOf(window));
    return found == order.end() ? -1 : static_cast<int>(found - order.begin());
  }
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

  // Steps: the note's menu opened with a right click in its body, and the
  // entry of that text clicked.
  std::vector<Script::Step> chooseFromNoteMenu(notewindows::CNoteWnd* note, const QString& entry) {
    auto menu = std::make_shared<widgets::COwnerMenu*>(nullptr);
    return {
        {"right click in the note", [] { return true; }, [this, note] { return clickOn(note->body()->viewport(), 3); }},
        {"the note's menu shows " + entry.toStdString(),
         [menu] {
           *menu = qobject_cast<widgets::COwnerMenu*>(QApplication::activePopupWidget());
           return *menu != nullptr && (*menu)->windowHandle() != nullptr && (*menu)->windowHandle()->isExposed();
         },
         [this, menu, entry] {
           for (QAction* action : (*menu)->actions()) {
             const widgets::OwnerMenuItem* item = (*menu)->itemOf(action);
             if (item != nullptr && item->textEntry &&
                 static_cast<const widgets::OwnerMenuTextItem*>(item)->text == entry) {
               return clickAt((*menu)->mapToGlobal((*menu)->actionGeometry(action).center()));
             }
           }
           return false;
         }},
    };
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

  quorix::testing::TempFolder folder_{"qx_window_stacking"};
  settings::SettingsStore store_;
  Profile profile_{&store_};
  std::unique_ptr<QtMessageBoxes> boxes_;
  std::unique_ptr<client::testing::ScriptedServer> listing_;
  std::unique_ptr<CMainFrame> frame_;
};

// How the note came over the window behind it.
enum class Opening { DraftFromTheBrowser, NewNoteFromTheTray, NewNoteFromMyNetwork };

const char* openingName(Opening opening) {
  switch (opening) {
    case Opening::DraftFromTheBrowser: return "DraftFromTheBrowser";
    case Opening::NewNoteFromTheTray: return "NewNoteFromTheTray";
    case Opening::NewNoteFromMyNetwork: return "NewNoteFromMyNetwork";
  }
  return "";
}

class NoteAfterItsDialogsTest : public WindowStackingTest, public ::testing::WithParamInterface<Opening> {
 protected:
  // The browser (or My Network), and a note over it that has the keyboard.
  bool openNoteOverItsWindow(int width) {
    switch (GetParam()) {
      case Opening::DraftFromTheBrowser: {
        notesbrowser::CBrowserFrameWnd* browser = openBrowser();
        behind_ = browser;
        note_ = browser != nullptr ? openDraftFromTheBrowser(browser, width) : nullptr;
        break;
      }
      case Opening::NewNoteFromTheTray:
        behind_ = openBrowser();
        note_ = behind_ != nullptr ? newNoteFromTheTray(width) : nullptr;
        break;
      case Opening::NewNoteFromMyNetwork:
        behind_ = openMyNetwork();
        note_ = newNoteFromMyNetwork(width);
        break;
    }
    if (note_ == nullptr || !clickIntoBody(note_)) return false;
    return inFrontOf(note_, behind_);
  }
  QString picture(const char* name) const {
    return QString::fromLatin1(name) + "_" + QString::fromLatin1(openingName(GetParam()));
  }

  QWidget* behind_ = nullptr;
  notewindows::CNoteWnd* note_ = nullptr;
};

// Send To, pc2 typed, OK: the send fails (no server is known), the box that
// says why stands in front of the note and is answered with a click on OK,
// and the note is in front of the window it came from, with the keyboard.
TEST_P(NoteAfterItsDialogsTest, SendTo) {
  ASSERT_TRUE(openNoteOverItsWindow(260)) << stacking();
  std::vector<Script::Step> steps = chooseFromNoteMenu(note_, "Send &To...");
  steps.push_back({"pc2 typed in the Send To dialog", modalShown<pickers::CSendToDlg>(), [this] { return type("pc2"); }});
  steps.push_back({"OK in the Send To dialog",
                   [] {
                     auto* dialog = qobject_cast<pickers::CSendToDlg*>(QApplication::activeModalWidget());
                     auto* field = dialog != nullptr ? dialog->findChild<QLineEdit*>() : nullptr;
                     return field != nullptr && field->text() == "pc2";
                   },
                   [this] {
                     auto* dialog = qobject_cast<pickers::CSendToDlg*>(QApplication::activeModalWidget());
                     saveScreen(picture("stacking_send_to"));
                     for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                       if (button->text() == "OK") return clickOn(button);
                     }
                     return false;
                   }});
  steps.push_back({"OK on the box that says why the note was not sent",
                   [this] {
                     auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                     return box != nullptr && box->windowHandle()->isExposed() &&
                            box->text().contains("could not be sent: no server has been found.") &&
                            box->parentWidget() == note_ && inFrontOf(box, note_) && inFrontOf(note_, behind_);
                   },
                   [this] {
                     auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                     saveScreen(picture("stacking_send_failed_box"));
                     return clickOn(box->button(QMessageBox::Ok));
                   }});
  Script script;
  script.describe = [this] { return stacking(); };
  ASSERT_TRUE(script.run(steps, [] {})) << script.failure();
  EXPECT_EQ(note_->sendState, kSendFailed);
  expectNoteInFrontWithTheKeyboard(note_, behind_, picture("stacking_after_send_to"));
}

// Attach a file, its name typed, Open: the file goes into the note, which
// is in front of the window it came from, with the keyboard.
TEST_P(NoteAfterItsDialogsTest, Attach) {
  const std::string attached = folder_ / "agenda.txt";
  std::ofstream(attached) << "Agenda\n";
  ASSERT_TRUE(openNoteOverItsWindow(520)) << stacking();
  note_->runCommand(notewindows::ID_SHOW_TOOLS_COMMAND);
  ASSERT_NE(note_->toolbar(), nullptr);
  QWidget* attach = nullptr;
  for (QWidget* tool : note_->toolbar()->findChildren<QWidget*>()) {
    if (tool->toolTip() == "Attach a file") attach = tool;
  }
  ASSERT_NE(attach, nullptr);
  ASSERT_TRUE(eventuallyInEventLoop([&] { return attach->isVisible(); }));

  const std::vector<Script::Step> steps = {
      {"click on the attach tool", [] { return true; }, [this, attach] { return clickOn(attach); }},
      {"the file's name typed in the file dialog", modalShown<QFileDialog>(),
       [this, attached] {
         saveScreen(picture("stacking_attach"));
         return type(attached) && key("Return");
       }},
  };
  Script script;
  script.describe = [this] { return stacking(); };
  ASSERT_TRUE(script.run(steps, [] {})) << script.failure();
  EXPECT_TRUE(eventuallyInEventLoop(
      [&] { return note_->body()->toPlainText().contains(QChar(QChar::ObjectReplacementCharacter)); }))
      << "no file in the note";
  expectNoteInFrontWithTheKeyboard(note_, behind_, picture("stacking_after_attach"));
}

// A send that fails because the note cannot be saved: its box stands in
// front of the note and is answered with a click on OK, and the note is in
// front of the window it came from again, with the keyboard.
TEST_P(NoteAfterItsDialogsTest, AFailedSendsBox) {
  ASSERT_TRUE(openNoteOverItsWindow(260)) << stacking();
  // A word typed first, so that the note has something to save (an
  // unchanged draft goes as it is stored).
  ASSERT_TRUE(type("Agenda"));
  ASSERT_TRUE(eventuallyInEventLoop([this] { return note_->body()->toPlainText().contains("Agenda"); }));
  // From now on the folder files cannot be opened: the save before the send fails.
  frame_->notesStore().setFolderFileOpenerForTesting(
      [](const std::string&, compound::Storage&) { return compound::Result::ioError; });
  std::vector<Script::Step> steps = chooseFromNoteMenu(note_, "Send &To...");
  steps.push_back({"pc2 typed in the Send To dialog, and Return", modalShown<pickers::CSendToDlg>(),
                   [this] { return type("pc2") && key("Return"); }});
  steps.push_back({"OK on the box",
                   [this] {
                     auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                     return box != nullptr && box->windowHandle()->isExposed() && box->text() == kUnableToSave &&
                            inFrontOf(box, note_) && inFrontOf(note_, behind_);
                   },
                   [this] {
                     auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                     saveScreen(picture("stacking_failed_send_box"));
                     return clickOn(box->button(QMessageBox::Ok));
                   }});
  Script script;
  script.describe = [this] { return stacking(); };
  const bool done = script.run(steps, [] {});
  frame_->notesStore().setFolderFileOpenerForTesting(nullptr);
  ASSERT_TRUE(done) << script.failure() << "; " << stacking();
  expectNoteInFrontWithTheKeyboard(note_, behind_, picture("stacking_after_a_failed_send"));
}

INSTANTIATE_TEST_SUITE_P(Opened, NoteAfterItsDialogsTest,
                         ::testing::Values(Opening::DraftFromTheBrowser, Opening::NewNoteFromTheTray,
                                           Opening::NewNoteFromMyNetwork),
                         [](const ::testing::TestParamInfo<Opening>& info) { return std::string(openingName(info.param)); });

// The history window comes up while a note that has just arrived is being
// typed in: the note keeps the keyboard and stays in front. The windows the
// user then asks for (New Note, Show Notes) come in front of it, and a
// click on the browser's caption brings the browser in front of it again
// after the history window was clicked.
TEST_F(WindowStackingTest, TheHistoryWindowYieldsToTheWindowsTheUserWorksIn) {
  ASSERT_TRUE(writeNewspaperPicture(QString::fromStdString(folder_ / kNewspaperFile)));
  NoteRecord arrived = client::testing::noteWith("Lunch", kNoteFlagsReceivedNote);
  arrived.sender = "pc7";
  const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Lunch at noon.\\par}";
  const std::uint32_t id = client::testing::saveNote(frame_->notesStore(), "Inbox", arrived,
                                                     std::vector<std::uint8_t>(rtf.begin(), rtf.end()));
  ASSERT_EQ(frame_->noteManager().ShowNote("Inbox", id, 1), 1);
  auto* note = dynamic_cast<notewindows::CNoteWnd*>(frame_->noteManager().windows().back());
  ASSERT_TRUE(eventuallyInEventLoop([&] { return note->windowHandle()->isExposed() && stackingIndex(note) >= 0; }));
  // The note is moved over the history window's place, and clicked into.
  note->setGeometry(160, 160, 300, 220);
  ASSERT_TRUE(clickIntoBody(note));

  ChronivoDisplay item;
  item.heading = "This day in history.";
  item.body = "01 June, 1901\nMarconi receives the first transatlantic radio signal";
  item.link = "history.quorix.local";
  ASSERT_TRUE(frame_->chronivoHost().ShowInWindow(item));
  CChronivoWnd* history = frame_->chronivoHost().window();
  ASSERT_NE(history, nullptr);
  ASSERT_TRUE(eventuallyInEventLoop([&] { return history->windowHandle()->isExposed() && stackingIndex(history) >= 0; }));
  EXPECT_TRUE(eventuallyInEventLoop([&] { return inFrontOf(note, history) && hasTheKeyboard(note); }, 5'000))
      << stacking();
  saveScreen("stacking_history_under_an_arrived_note");

  // New Note and Show Notes, asked for from the tray menu.
  frame_->runCommand(ID_NEW_NOTE);
  auto* fresh = dynamic_cast<notewindows::CNoteWnd*>(frame_->noteManager().windows().back());
  ASSERT_NE(fresh, note);
  fresh->move(140, 140);
  EXPECT_TRUE(eventuallyInEventLoop([&] { return inFrontOf(fresh, history) && hasTheKeyboard(fresh); }, 10'000))
      << stacking();
  saveScreen("stacking_history_under_a_new_note");
  QWidget* browser = openBrowser();
  ASSERT_NE(browser, nullptr);
  EXPECT_TRUE(eventuallyInEventLoop([&] { return inFrontOf(browser, history) && hasTheKeyboard(browser); }, 10'000))
      << stacking();
  saveScreen("stacking_history_under_the_browser");

  // A click on the newspaper, where it shows beside the browser, brings it
  // in front; a click on the browser's caption takes the browser in front
  // again.
  history->move(browser->frameGeometry().right() - 40, 120);
  ASSERT_TRUE(eventuallyInEventLoop([&] { return history->mapToGlobal(QPoint(0, 0)).y() == 120; }));
  ASSERT_TRUE(clickAt(history->mapToGlobal(QPoint(120, 30))));
  EXPECT_TRUE(eventuallyInEventLoop([&] { return inFrontOf(history, browser); }, 10'000))
      << stacking();
  ASSERT_TRUE(clickAt(browser->mapToGlobal(QPoint(browser->width() / 2, 8))));
  EXPECT_TRUE(eventuallyInEventLoop([&] { return inFrontOf(browser, history) && hasTheKeyboard(browser); }, 10'000))
      << stacking();
  saveScreen("stacking_browser_caption_clicked_over_history");
}

}  // namespace
}  // namespace quorix::client

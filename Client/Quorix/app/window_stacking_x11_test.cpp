// Which window is in front, and which has the keyboard, on a real X display
// managed by a window manager (a private Xvfb with openbox), with the
// program's windows driven by real input (the X test extension): clicks on
// menus, buttons and fields, and keys typed. What is in front is the window
// manager's own stacking of its windows (_NET_CLIENT_LIST_STACKING), and the
// window with the keyboard its active window, both read from the X server;
// the keys typed afterwards show where they went. A picture of the whole
// screen is saved at each step. Without Xvfb, openbox and xdotool installed
// the tests are skipped.
#include <fstream>
#include <string>
#include <vector>

#include "Client/Quorix/app/window_stacking_test_support.h"

namespace quorix::client {
namespace {

using testing::Script;
using testing::WindowStackingTest;
using widgets::eventuallyInEventLoop;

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

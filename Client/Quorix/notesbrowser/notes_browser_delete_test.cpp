// Notes deleted in the browser while their windows are open, as a person
// does it: the note opened with a double click on its row, typed into, then
// its row clicked and the browser's delete button (or the folder's) pressed.
// The note's window leaves the desktop; a note put into the Trash keeps
// what was typed. Pictures go to build/screenshots.
#include <QPushButton>

#include "Client/Quorix/notesbrowser/notes_browser_test_support.h"
#include "Client/Quorix/notewindows/note_wnd.h"
#include "Client/Quorix/widgets/qt_test_wait.h"
#include "Client/Quorix/widgets/screenshots.h"

namespace quorix::client::notesbrowser {
namespace {

using testing::NotesBrowserTest;
using widgets::eventuallyInEventLoop;

class DeleteWithWindowOpenTest : public NotesBrowserTest {
 protected:
  void SetUp() override {
    NotesBrowserTest::SetUp();
    // The browser's Open shows the note in a window, as the main frame does.
    onOpen_ = [this](const std::string& folder, std::uint32_t id) { manager_->ShowNote(folder, id, 1); };
  }
  NoteWindowFactory* windowFactory() override { return &noteWindows_; }

  QPushButton* buttonTipped(QWidget* view, const QString& tip) {
    for (QPushButton* button : view->findChildren<QPushButton*>()) {
      if (button->toolTip() == tip) return button;
    }
    return nullptr;
  }
  // The first row's note opened with a double click, and typed into unless
  // it is read only.
  notewindows::CNoteWnd* openFirstRowAndType(const QString& typed) {
    QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, rowCentre(1));
    settle();
    if (manager_->windows().empty()) return nullptr;
    auto* note = dynamic_cast<notewindows::CNoteWnd*>(manager_->windows().back());
    // A received note is read only: nothing is typed into it.
    if (!note->body()->isReadOnly()) QTest::keyClicks(note->body(), typed);
    return note;
  }

  notewindows::CNoteWindowFactory noteWindows_;
};

TEST_F(DeleteWithWindowOpenTest, TheWindowOfANoteDeletedInTheBrowserCloses) {
  const struct {
    const char* name;
    const char* folder;
    bool trashed;  // found in the Trash afterwards, hidden, with what was typed
  } cases[] = {
      {"deleted from the Inbox", "Inbox", true},
      {"deleted from a folder of the user's", "Plans", true},
      {"deleted for good from the Trash", "Trash", false},
  };
  // A note of the user's, and one already in the Trash.
  client::testing::saveNote(store_, "Plans", client::testing::noteWith("Plans for May"), testing::rtf("May."));
  client::testing::saveNote(store_, "Trash", client::testing::noteWith("Old news"), testing::rtf("Old."));
  boxes_.answer = platform::MessageBoxAnswer::Yes;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clickFolder(c.folder);
    const std::size_t trashBefore = headersOf("Trash").size();
    notewindows::CNoteWnd* note = openFirstRowAndType("Typed here. ");
    ASSERT_NE(note, nullptr);
    const QPointer<notewindows::CNoteWnd> window(note);
    ASSERT_TRUE(note->isVisible());
    const QString typed = note->body()->toPlainText();
    EXPECT_EQ(typed.startsWith("Typed here."), !note->body()->isReadOnly());

    clickRow(1);
    QPushButton* remove = buttonTipped(browser_->listView(), "Delete note");
    ASSERT_NE(remove, nullptr);
    QTest::mouseClick(remove, Qt::LeftButton);
    settle();
    EXPECT_TRUE(eventuallyInEventLoop([&] { return window.isNull() || !window->isVisible(); }))
        << "the deleted note's window is still on the screen";
    EXPECT_TRUE(manager_->windows().empty());
    const std::vector<NoteRecord> trash = headersOf("Trash");
    if (!c.trashed) {
      EXPECT_EQ(trash.size(), trashBefore - 1);
      continue;
    }
    ASSERT_EQ(trash.size(), trashBefore + 1);
    const NoteRecord& filed = trash.back();
    EXPECT_EQ(filed.displayState, kNoteHidden);
    clickFolder("Trash");
    for (long row = 1; row < grid()->GetRows(); ++row) {
      if (grid()->GetRowData(row) != filed.noteId) continue;
      clickRow(row);
      EXPECT_TRUE(eventuallyInEventLoop([&] { return browser_->previewView()->body()->toPlainText() == typed; }))
          << browser_->previewView()->body()->toPlainText().toStdString();
    }
  }
  EXPECT_TRUE(widgets::saveScreenshot(*browser_, "notes_browser_deleted_with_window_open"));
}

// A folder deleted with a note of it open: the window goes with the note.
TEST_F(DeleteWithWindowOpenTest, TheWindowsOfAFolderDeletedInTheBrowserClose) {
  client::testing::saveNote(store_, "Plans", client::testing::noteWith("Plans for May"), testing::rtf("May."));
  clickFolder("Plans");
  notewindows::CNoteWnd* note = openFirstRowAndType("Typed here. ");
  ASSERT_NE(note, nullptr);
  const QPointer<notewindows::CNoteWnd> window(note);
  boxes_.answer = platform::MessageBoxAnswer::Yes;
  QPushButton* remove = buttonTipped(browser_->leftView(), "Delete notes folder");
  ASSERT_NE(remove, nullptr);
  QTest::mouseClick(remove, Qt::LeftButton);
  settle();
  ASSERT_EQ(treeTexts(), (QStringList{"Inbox", "Draft", "Sent", "Trash"}));
  EXPECT_TRUE(eventuallyInEventLoop([&] { return window.isNull() || !window->isVisible(); }))
      << "the window of a note of the deleted folder is still on the screen";
  EXPECT_TRUE(manager_->windows().empty());
  EXPECT_TRUE(widgets::saveScreenshot(*browser_, "notes_browser_folder_deleted_with_window_open"));
}

}  // namespace
}  // namespace quorix::client::notesbrowser

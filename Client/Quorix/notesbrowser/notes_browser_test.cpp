// The notes browser offscreen over a store in a temporary folder: the tree,
// the list and the preview following each other, the folder and note
// operations and their messages.
#include "Client/Quorix/notesbrowser/browser_frame_wnd.h"

#include <QHeaderView>
#include <QTableWidget>

#include "Client/Quorix/notes/post_office_test_support.h"
#include "Client/Quorix/notesbrowser/browser_views.h"
#include "Client/Quorix/notewindows/note_rich_edit.h"
#include "Client/Quorix/widgets/color_tree_ctrl.h"
#include "Client/Quorix/widgets/qt_test_application.h"
#include "Client/Quorix/widgets/qt_test_wait.h"
#include "Client/Quorix/widgets/screenshots.h"

namespace quorix::client::notesbrowser {
namespace {

namespace code = notes_code;

std::vector<std::uint8_t> rtf(const char* text) {
  const std::string body = std::string("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ") + text + "\\par}";
  return {body.begin(), body.end()};
}

class NotesBrowserTest : public client::testing::PostOfficeTest {
 protected:
  void SetUp() override {
    widgets::testApplication();
    PostOfficeTest::SetUp();
    NoteRecord lunch = client::testing::noteWith("Lunch on Friday", kNoteFlagsReceivedNote);
    lunch.sender = "pc7";
    lunch.priority = kNotePriorityHigh;
    NoteRecord budget = client::testing::noteWith("Budget figures", kNoteFlagsReceivedNote);
    budget.sender = "admin";
    lunchId_ = client::testing::saveNote(store_, "Inbox", lunch, rtf("See you at noon."));
    budgetId_ = client::testing::saveNote(store_, "Inbox", budget, rtf("Attached below."));
    client::testing::saveNote(store_, "Draft", client::testing::noteWith("Unfinished"), rtf("..."));
    ASSERT_EQ(store_.AddFolder("Plans"), code::kFolderAdded);
    browser_ = std::make_unique<CBrowserFrameWnd>(store_, *manager_, [this](const std::string& folder, std::uint32_t id) {
      opened_.emplace_back(folder, id);
    });
    browser_->resize(760, 460);
    browser_->show();
    settle();
  }
  void TearDown() override {
    browser_.reset();
    PostOfficeTest::TearDown();
  }
  void settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  QStringList treeTexts() {
    QStringList texts;
    widgets::CColorTreeCtrl* tree = browser_->leftView()->tree();
    for (QTreeWidgetItem* item = tree->GetChildItem(tree->GetRootItem()); item != nullptr;
         item = tree->GetNextSiblingItem(item)) {
      texts << tree->GetItemText(item);
    }
    return texts;
  }
  void selectFolder(const QString& name) {
    widgets::CColorTreeCtrl* tree = browser_->leftView()->tree();
    for (QTreeWidgetItem* item = tree->GetChildItem(tree->GetRootItem()); item != nullptr;
         item = tree->GetNextSiblingItem(item)) {
      if (tree->GetItemText(item) == name) tree->SelectItem(item);
    }
    settle();
  }

  std::uint32_t lunchId_ = 0;
  std::uint32_t budgetId_ = 0;
  std::unique_ptr<CBrowserFrameWnd> browser_;
  std::vector<std::pair<std::string, std::uint32_t>> opened_;
};

TEST_F(NotesBrowserTest, TreeListAndPreviewFollowTheSelection) {
  EXPECT_EQ(treeTexts(), (QStringList{"Inbox", "Draft", "Sent", "Trash", "Plans"}));
  EXPECT_EQ(browser_->currentFolder(), "Inbox");
  QTableWidget* grid = browser_->listView()->grid();
  ASSERT_EQ(grid->rowCount(), 2);
  EXPECT_EQ(grid->item(0, 0)->text(), "Lunch on Friday");
  EXPECT_EQ(grid->item(0, 1)->text(), "Pc7");
  EXPECT_EQ(grid->item(0, 3)->text(), "High");
  EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "Sender");
  ASSERT_TRUE(widgets::eventuallyInEventLoop(
      [&] { return browser_->previewView()->body()->toPlainText() == "See you at noon."; }));
  widgets::saveScreenshot(*browser_, "notes_browser");
  grid->setCurrentCell(1, 0);
  ASSERT_TRUE(widgets::eventuallyInEventLoop(
      [&] { return browser_->previewView()->body()->toPlainText() == "Attached below."; }));
  selectFolder("Sent");
  EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "Recipient");
  EXPECT_EQ(grid->rowCount(), 1);  // one blank row
  EXPECT_EQ(browser_->listView()->currentNote(), 0u);
  ASSERT_TRUE(widgets::eventuallyInEventLoop([&] { return browser_->previewView()->body()->toPlainText().isEmpty(); }));
}

TEST_F(NotesBrowserTest, OpenReplyAndForwardGoThroughThePostOffice) {
  browser_->listView()->OpenNote();
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0], (std::pair<std::string, std::uint32_t>{"Inbox", lunchId_}));
  browser_->listView()->ReplyOrForward(true, false);
  ASSERT_EQ(manager_->windows().size(), 1u);
  EXPECT_EQ(manager_->windows()[0]->record.subject, "Re: Lunch on Friday");
}

TEST_F(NotesBrowserTest, DeletingNotesMovesThemToTrashAndEmptiesTrashOnlyWhenAsked) {
  browser_->listView()->DeleteNotes();
  EXPECT_EQ(headersOf("Trash").size(), 1u);
  EXPECT_EQ(browser_->listView()->grid()->rowCount(), 1);
  selectFolder("Trash");
  boxes_.answer = platform::MessageBoxAnswer::No;
  browser_->listView()->DeleteNotes();
  EXPECT_EQ(boxes_.texts.back(), "Delete 1 note(s) from Trash?");
  EXPECT_EQ(headersOf("Trash").size(), 1u);
  boxes_.answer = platform::MessageBoxAnswer::Yes;
  browser_->listView()->DeleteNotes();
  EXPECT_TRUE(headersOf("Trash").empty());
}

TEST_F(NotesBrowserTest, MovedNotesLeaveTheListAndSavedNotesJoinIt) {
  browser_->listView()->CopyOrMove("Plans", false);
  EXPECT_EQ(headersOf("Plans").size(), 1u);
  EXPECT_EQ(browser_->listView()->grid()->rowCount(), 1);
  browser_->listView()->CopyOrMove("Plans", true);
  EXPECT_EQ(headersOf("Plans").size(), 2u);
  EXPECT_EQ(headersOf("Inbox").size(), 1u);
  NoteRecord saved = client::testing::noteWith("Arrived");
  saved.folder = "Inbox";
  saved.noteId = 40;
  browser_->AddNote(saved);
  EXPECT_EQ(browser_->listView()->grid()->rowCount(), 2);
  browser_->AddNote(saved);  // already listed
  EXPECT_EQ(browser_->listView()->grid()->rowCount(), 2);
  browser_->RemoveNote(saved);
  EXPECT_EQ(browser_->listView()->grid()->rowCount(), 1);
}

TEST_F(NotesBrowserTest, FixedFoldersAndTheRootCannotBeRenamedOrDeleted) {
  widgets::CColorTreeCtrl* tree = browser_->leftView()->tree();
  tree->SelectItem(tree->GetRootItem());
  browser_->leftView()->OnRenameFolder();
  browser_->leftView()->OnDeleteFolder();
  selectFolder("Inbox");
  browser_->leftView()->OnRenameFolder();
  browser_->leftView()->OnDeleteFolder();
  EXPECT_EQ(boxes_.texts, (std::vector<std::string>{"Please choose a notes folder to modify.",
                                                     "Please choose a notes folder to delete.",
                                                     "This folder can't be renamed", "This folder can't be deleted"}));
  selectFolder("Plans");
  boxes_.answer = platform::MessageBoxAnswer::Yes;
  browser_->leftView()->OnDeleteFolder();
  EXPECT_EQ(boxes_.texts.back(), "Do you want to delete folder 'Plans' ?");
  EXPECT_EQ(treeTexts(), (QStringList{"Inbox", "Draft", "Sent", "Trash"}));
  EXPECT_EQ(browser_->currentFolder(), "Trash");
}

}  // namespace
}  // namespace quorix::client::notesbrowser

// The notes browser offscreen over a store in a temporary folder: the tree,
// the list and the preview following each other, the folder and note
// operations and their messages.
#include "Client/Quorix/notesbrowser/browser_frame_wnd.h"
#include "Client/Quorix/notesbrowser/notes_browser_test_support.h"

#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "Client/Quorix/notes/post_office_test_support.h"
#include "Client/Quorix/notesbrowser/browser_views.h"
#include "Client/Quorix/notewindows/note_rich_edit.h"
#include "Client/Quorix/records/element_names.h"
#include "Client/Quorix/widgets/color_tree_ctrl.h"
#include "Client/Quorix/widgets/colorref.h"
#include "Client/Quorix/widgets/dialog_painting.h"
#include "Client/Quorix/widgets/flex_grid.h"
#include "Client/Quorix/widgets/owner_menu.h"
#include "Client/Quorix/widgets/qt_test_application.h"
#include "Client/Quorix/widgets/qt_test_wait.h"
#include "Client/Quorix/widgets/screenshots.h"

namespace quorix::client::notesbrowser {
namespace {

namespace code = notes_code;

using testing::NotesBrowserTest;
using testing::rtf;

TEST_F(NotesBrowserTest, TreeListAndPreviewFollowTheSelection) {
  EXPECT_EQ(treeTexts(), (QStringList{"Inbox", "Draft", "Sent", "Trash", "Plans"}));
  EXPECT_EQ(browser_->currentFolder(), "Inbox");
  widgets::CMSFlexGrid* grid = this->grid();
  ASSERT_EQ(grid->GetRows(), 3);  // the header and two notes
  EXPECT_EQ(grid->GetTextMatrix(1, 0), "Lunch on Friday");
  EXPECT_EQ(grid->GetTextMatrix(1, 1), "Pc7");
  EXPECT_EQ(grid->GetTextMatrix(1, 3), "High");
  EXPECT_EQ(grid->GetTextMatrix(0, 1), "Sender");
  ASSERT_TRUE(widgets::eventuallyInEventLoop(
      [&] { return browser_->previewView()->body()->toPlainText() == "See you at noon."; }));
  widgets::saveScreenshot(*browser_, "notes_browser");
  // The painted frame: its caption runs from the frame's blue at the left,
  // with the title in white.
  const QImage frame = browser_->grab().toImage();
  const widgets::CaptionMetrics m = widgets::frameCaptionMetrics();
  const QColor left = frame.pixelColor(m.fx + 1, m.fy + 1);
  EXPECT_LE(std::abs(left.red() - 0x76) + std::abs(left.green() - 0x99) + std::abs(left.blue() - 0xE3), 12);
  EXPECT_EQ(widgets::toColorRef(frame.pixelColor(0, frame.height() / 2)), 0xE39976u);
  clickRow(2);
  ASSERT_TRUE(widgets::eventuallyInEventLoop(
      [&] { return browser_->previewView()->body()->toPlainText() == "Attached below."; }));
  selectFolder("Sent");
  EXPECT_EQ(grid->GetTextMatrix(0, 1), "Recipient");
  EXPECT_EQ(grid->GetRows(), 2);  // one blank row
  EXPECT_EQ(grid->GetRowData(1), 0);
  EXPECT_EQ(browser_->listView()->currentNote(), 0u);
  ASSERT_TRUE(widgets::eventuallyInEventLoop([&] { return browser_->previewView()->body()->toPlainText().isEmpty(); }));
}

TEST_F(NotesBrowserTest, GridRowsCarryTheNoteIdsColoursAndTwipWidths) {
  widgets::CMSFlexGrid* grid = this->grid();
  EXPECT_EQ(gridIds(), (std::vector<std::uint32_t>{lunchId_, budgetId_}));
  EXPECT_EQ(grid->GetRowData(0), 0);
  for (long c = 0; c < 4; ++c) {
    const widgets::CMSFlexGrid::CellLook header = grid->LookOf(0, c);
    EXPECT_TRUE(header.bold) << c;
    EXPECT_EQ(header.foreColour, 0x7F007Fu) << c;
    EXPECT_EQ(header.backColour, 0xF7DFD6u) << c;
  }
  EXPECT_EQ(grid->LookOf(1, 3).foreColour, 0x0000FFu);  // High
  EXPECT_EQ(grid->LookOf(2, 3).text, "Normal");
  EXPECT_EQ(grid->LookOf(2, 3).foreColour, 0xA00000u);
  EXPECT_EQ(grid->LookOf(2, 0).backColour, 0xFFF0EFu);
  EXPECT_FALSE(grid->LookOf(1, 0).fixed);  // the subject is selected with its row
  EXPECT_EQ(grid->GetSelectionMode(), widgets::flexSelectionByRow);
  EXPECT_EQ(grid->GetRowHeightMin(), 300);
  const std::vector<int> twips = noteListColumnWidths(grid->viewport()->width(), 96);
  int total = 0;
  for (int c = 0; c < 4; ++c) total += twips[static_cast<std::size_t>(c)];
  for (int c = 0; c < 2; ++c) {
    // Set in twips, shown in whole pixels (15 twips each).
    EXPECT_EQ(grid->GetColWidth(c), twips[static_cast<std::size_t>(c)] / 15 * 15) << c;
  }
  // The date column holds the whole date, with what the priority column
  // spares; together they keep their shares.
  const int dateText = grid->fontMetrics().horizontalAdvance(grid->GetTextMatrix(1, 2));
  EXPECT_GE(grid->GetColWidth(2), dateText * 15);
  const long shown = grid->GetColWidth(0) + grid->GetColWidth(1) + grid->GetColWidth(2) + grid->GetColWidth(3);
  EXPECT_LE(std::abs(shown - total), 60);
  // The current row is painted in the selection colours, the others on the
  // grid's paper, the header on light blue.
  const QImage image = grid->grab().toImage();
  const QPoint origin = grid->viewport()->mapTo(grid, QPoint(0, 0));
  EXPECT_EQ(widgets::toColorRef(image.pixelColor(origin + QPoint(2, rowCentre(1).y()))), 0xD5AAAAu);
  EXPECT_EQ(widgets::toColorRef(image.pixelColor(origin + QPoint(2, rowCentre(2).y()))), 0xFFF0EFu);
  EXPECT_EQ(widgets::toColorRef(image.pixelColor(2, 2)), 0xF7DFD6u);
  // Below the last row: the grid's paper too.
  EXPECT_EQ(widgets::toColorRef(image.pixelColor(origin + QPoint(2, grid->viewport()->height() - 2))), 0xFFF0EFu);
}

TEST_F(NotesBrowserTest, ColumnsShareTheWidthLeftBesideTheScrollBar) {
  for (int i = 0; i < 30; ++i) {
    ASSERT_NE(client::testing::saveNote(store_, "Inbox", client::testing::noteWith("Note " + std::to_string(i)),
                                        rtf("x")),
              0u);
  }
  browser_->listView()->ReloadList();
  settle();
  widgets::CMSFlexGrid* grid = this->grid();
  ASSERT_TRUE(grid->verticalScrollBar()->isVisible());
  int shown = 0;
  for (int c = 0; c < 4; ++c) shown += grid->columnWidth(c);
  EXPECT_LE(shown, grid->viewport()->width() + 1);  // the last column ends at the scroll bar
  EXPECT_GE(shown, grid->viewport()->width() - 4);
  widgets::saveScreenshot(*browser_, "notes_browser_long_list");
}

TEST_F(NotesBrowserTest, ShiftClickSelectsFromRowToRowSelAndTheRightButtonKeepsTheRow) {
  const std::uint32_t thirdId = client::testing::saveNote(store_, "Inbox", client::testing::noteWith("Third"), rtf("3"));
  browser_->listView()->ReloadList();
  settle();
  clickRow(3);
  clickRow(1, Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(grid()->GetRow(), 3);
  EXPECT_EQ(grid()->GetRowSel(), 1);
  EXPECT_EQ(browser_->listView()->selectedNotes(), (std::vector<std::uint32_t>{lunchId_, budgetId_, thirdId}));
  // A right click opens the menu for the row that was current before it.
  clickRow(2);
  QTimer closer;
  bool menuShown = false;
  QObject::connect(&closer, &QTimer::timeout, [&menuShown] {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      menuShown = true;
      widgets::saveScreenshot(*popup, "notes_browser_menu");
      popup->close();
    }
  });
  closer.start(20);
  clickRow(3, Qt::RightButton);
  settle();
  closer.stop();
  EXPECT_TRUE(menuShown);
  EXPECT_EQ(grid()->GetRow(), 2);
  EXPECT_EQ(browser_->listView()->currentNote(), budgetId_);
  browser_->listView()->CopyOrMove("Plans", false);
  EXPECT_EQ(gridIds(), (std::vector<std::uint32_t>{lunchId_, thirdId}));
  EXPECT_EQ(grid()->GetRow(), 2);  // back to the first selected row
}

TEST_F(NotesBrowserTest, CopyToInTheMenuCopiesTheNoteIntoTheChosenFolder) {
  clickRow(1);
  const std::uint32_t current = browser_->listView()->currentNote();
  QTimer chooser;
  bool chosen = false;
  QObject::connect(&chooser, &QTimer::timeout, [&chosen] {
    auto* menu = qobject_cast<widgets::COwnerMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr || chosen) return;
    chosen = true;
    for (QAction* entry : menu->actions()) {
      if (entry->text() != "&Copy To" || entry->menu() == nullptr) continue;
      auto* folders = qobject_cast<widgets::COwnerMenu*>(entry->menu());
      menu->setActiveAction(entry);
      QTest::keyClick(menu, Qt::Key_Right);
      if (folders == nullptr || !widgets::eventuallyInEventLoop([&] { return folders->isVisible(); }, 2000)) break;
      for (QAction* folder : folders->actions()) {
        if (folder->text() == "Plans") folders->setActiveAction(folder);
      }
      widgets::saveScreenshot(*folders, "notes_browser_copy_to");
      QTest::keyClick(folders, Qt::Key_Return);
      return;
    }
    menu->close();
  });
  chooser.start(20);
  clickRow(1, Qt::RightButton);
  ASSERT_TRUE(widgets::eventuallyInEventLoop([&] { return headersOf("Plans").size() == 1u; }, 5000));
  chooser.stop();
  EXPECT_TRUE(chosen);
  EXPECT_EQ(headersOf("Inbox").size(), 2u);  // copied, not moved
  EXPECT_EQ(browser_->listView()->currentNote(), current);
}

TEST_F(NotesBrowserTest, AMoveOrDeleteThatFailsPartWayReloadsTheList) {
  const std::uint32_t brokenId =
      client::testing::saveNote(store_, "Inbox", client::testing::noteWith("Broken"), rtf("gone"));
  breakBody("Inbox", brokenId);
  browser_->listView()->ReloadList();
  settle();
  ASSERT_EQ(gridIds().size(), 3u);
  clickRow(1);
  clickRow(3, Qt::LeftButton, Qt::ShiftModifier);
  // Two notes move before the third fails: the list shows what is left.
  browser_->listView()->CopyOrMove("Plans", false);
  EXPECT_EQ(boxes_.texts.back(), "Unable to move notes");
  EXPECT_EQ(headersOf("Plans").size(), 2u);
  EXPECT_EQ(gridIds(), (std::vector<std::uint32_t>{brokenId}));

  const std::uint32_t goodId = client::testing::saveNote(store_, "Inbox", client::testing::noteWith("Good"), rtf("ok"));
  const std::uint32_t alsoBrokenId =
      client::testing::saveNote(store_, "Inbox", client::testing::noteWith("Also broken"), rtf("gone"));
  breakBody("Inbox", alsoBrokenId);
  browser_->listView()->ReloadList();
  settle();
  ASSERT_EQ(gridIds(), (std::vector<std::uint32_t>{brokenId, goodId, alsoBrokenId}));
  clickRow(2);
  clickRow(3, Qt::LeftButton, Qt::ShiftModifier);
  browser_->listView()->DeleteNotes();
  EXPECT_EQ(boxes_.texts.back(), "Unable to delete notes");
  EXPECT_EQ(headersOf("Trash").size(), 1u);
  EXPECT_EQ(gridIds(), (std::vector<std::uint32_t>{brokenId, alsoBrokenId}));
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
  EXPECT_EQ(grid()->GetRows(), 2);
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
  EXPECT_EQ(grid()->GetRows(), 2);
  browser_->listView()->CopyOrMove("Plans", true);
  EXPECT_EQ(headersOf("Plans").size(), 2u);
  EXPECT_EQ(headersOf("Inbox").size(), 1u);
  NoteRecord saved = client::testing::noteWith("Arrived");
  saved.folder = "Inbox";
  saved.noteId = 40;
  browser_->AddNote(saved);
  EXPECT_EQ(grid()->GetRows(), 3);
  EXPECT_EQ(grid()->GetRowData(2), 40);
  EXPECT_EQ(grid()->GetRow(), 1);  // the current row stays where it was
  browser_->AddNote(saved);  // already listed
  EXPECT_EQ(grid()->GetRows(), 3);
  browser_->RemoveNote(saved);
  EXPECT_EQ(grid()->GetRows(), 2);
}

TEST_F(NotesBrowserTest, AFixedFolderStoredInOtherLetterCaseIsFoundAndStaysFixed) {
  ASSERT_EQ(store_.RenameFolder("Inbox", "INBOX"), code::kFolderRenamed);
  browser_->leftView()->FillTree();
  settle();
  EXPECT_EQ(treeTexts(), (QStringList{"Inbox", "Draft", "Sent", "Trash", "Plans"}));
  EXPECT_EQ(browser_->currentFolder(), "Inbox");
  EXPECT_EQ(gridIds(), (std::vector<std::uint32_t>{lunchId_, budgetId_}));
  browser_->leftView()->OnRenameFolder();
  browser_->leftView()->OnDeleteFolder();
  EXPECT_EQ(boxes_.texts, (std::vector<std::string>{"This folder can't be renamed", "This folder can't be deleted"}));
  browser_->listView()->CopyOrMove("plans", true);  // the target found ignoring case too
  EXPECT_EQ(headersOf("Plans").size(), 1u);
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

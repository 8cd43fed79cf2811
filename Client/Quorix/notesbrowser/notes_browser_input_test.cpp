// The notes browser driven as a person drives it: folders clicked in the
// tree, rows clicked in the list, the note menu, the caption's maximise
// button, and notes saved in note windows meanwhile. Each test saves what
// the browser shows under build/screenshots.
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include "Client/Quorix/notesbrowser/notes_browser_test_support.h"
#include "Client/Quorix/notewindows/note_rich_edit.h"
#include "Client/Quorix/opener/desktop_opener.h"
#include "Client/Quorix/widgets/dialog_painting.h"
#include "Client/Quorix/widgets/owner_menu.h"
#include "Client/Quorix/widgets/qt_test_wait.h"
#include "Client/Quorix/widgets/screenshots.h"

namespace quorix::client::notesbrowser {
namespace {

using testing::NotesBrowserTest;
using widgets::eventuallyInEventLoop;

class BrowserInputTest : public NotesBrowserTest {};

TEST_F(BrowserInputTest, TheClickedFolderIsListedAndItsNotesAreActedOn) {
  clickFolder("Draft");
  EXPECT_EQ(browser_->currentFolder(), "Draft");
  ASSERT_EQ(gridIds().size(), 1u);
  EXPECT_EQ(grid()->GetTextMatrix(1, 0), "Unfinished");
  EXPECT_TRUE(eventuallyInEventLoop([&] { return browser_->previewView()->body()->toPlainText() == "..."; }));
  clickFolder("Plans");
  EXPECT_EQ(browser_->currentFolder(), "Plans");
  EXPECT_EQ(gridIds(), (std::vector<std::uint32_t>{0}));
  clickFolder("Draft");
  EXPECT_EQ(browser_->currentFolder(), "Draft");
  widgets::saveScreenshot(*browser_, "notes_browser_clicked_folder");

  // Move To offers every folder but the one shown, and moves from it.
  clickRow(1);
  QStringList offered;
  chooseFolderInMenu(1, "&Move To", "Plans", offered);
  EXPECT_EQ(offered, (QStringList{"Inbox", "Sent", "Trash", "Plans"}));
  EXPECT_EQ(headersOf("Plans").size(), 1u);
  EXPECT_TRUE(headersOf("Draft").empty());
  EXPECT_EQ(headersOf("Inbox").size(), 2u);
  EXPECT_EQ(gridIds(), (std::vector<std::uint32_t>{0}));
}

TEST_F(BrowserInputTest, ANoteSavedElsewhereJoinsTheListWithoutMovingTheSelection) {
  clickFolder("Draft");
  const std::uint32_t unfinished = static_cast<std::uint32_t>(grid()->GetRowData(1));
  clickRow(1);
  ASSERT_TRUE(eventuallyInEventLoop([&] { return browser_->previewView()->body()->toPlainText() == "..."; }));
  // A note written and saved in its own window meanwhile.
  client::testing::FakeNoteWindow* written = newNote("{\\rtf1\\ansi Written elsewhere.\\par}");
  ASSERT_EQ(manager_->SaveNote(written), 1);
  settle();
  EXPECT_EQ(gridIds(), (std::vector<std::uint32_t>{unfinished, written->record.noteId}));
  EXPECT_EQ(grid()->GetRow(), 1);
  EXPECT_EQ(browser_->listView()->currentNote(), unfinished);
  QApplication::processEvents();
  EXPECT_EQ(browser_->previewView()->body()->toPlainText(), "...");
  widgets::saveScreenshot(*browser_, "notes_browser_saved_elsewhere");
}

// The centre of the first place a text shows in a body's viewport.
QPoint textCentre(notewindows::CNoteRichEdit* body, const QString& text) {
  const int start = static_cast<int>(body->toPlainText().indexOf(text));
  EXPECT_GE(start, 0) << text.toStdString();
  QTextCursor at(body->document());
  at.setPosition(start + static_cast<int>(text.size()) / 2);
  const QRect before = body->cursorRect(at);
  at.setPosition(at.position() + 1);
  return {(before.left() + body->cursorRect(at).left()) / 2, before.center().y()};
}

// The preview's links read as a note window's do: typed addresses blue and
// underlined, and a double click opens a link, typed or made.
TEST_F(BrowserInputTest, LinksInThePreviewShowAndOpenAsInNotes) {
  std::vector<std::string> opened;
  setOpenerRunnerForTesting([&](const std::vector<std::string>& argv) {
    opened.push_back(argv.back());
    return 0;
  });
  const std::uint32_t id = client::testing::saveNote(
      store_, "Inbox", client::testing::noteWith("Links"),
      testing::rtf("Agenda on www.example.org/plan, mail ann@example.org or see "
          "{\\field{\\*\\fldinst{HYPERLINK \"http://intranet.example.org/minutes\"}}{\\fldrslt{\\ul the minutes}}}"
          " today."));
  clickFolder("Draft");
  clickFolder("Inbox");
  ASSERT_EQ(gridIds().back(), id);
  clickRow(static_cast<long>(gridIds().size()));
  notewindows::CNoteRichEdit* body = browser_->previewView()->body();
  ASSERT_TRUE(eventuallyInEventLoop([&] { return body->toPlainText().startsWith("Agenda"); }));
  const QTextBlock block = body->document()->firstBlock();
  QStringList shownAsLinks;
  for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
    if (range.format.fontUnderline() && range.format.foreground().color() == QColor(Qt::blue)) {
      shownAsLinks << block.text().mid(range.start, range.length);
    }
  }
  EXPECT_EQ(shownAsLinks, (QStringList{"www.example.org/plan", "ann@example.org"}));
  widgets::saveScreenshot(*browser_, "notes_browser_preview_links");

  for (const char* text : {"example.org/plan", "ann@", "the minutes", "today"}) {
    QTest::mouseDClick(body->viewport(), Qt::LeftButton, {}, textCentre(body, QString::fromLatin1(text)));
    QApplication::processEvents();
  }
  EXPECT_EQ(opened, (std::vector<std::string>{"http://www.example.org/plan", "mailto:ann@example.org",
                                             "http://intranet.example.org/minutes"}));
  // A word that is no link is only selected; the preview stays read-only.
  EXPECT_EQ(body->textCursor().selectedText(), "today");
  EXPECT_TRUE(body->isReadOnly());
  setOpenerRunnerForTesting(nullptr);
}

TEST(BrowserPaneSizes, LeaveTheOtherPanesRoomOnEveryScreen) {
  struct Case {
    const char* name;
    QSize screen;
    QSize panes;
    int treeWidth;
    int listHeight;
  } cases[] = {
      {"small screen", {800, 600}, {840, 500}, 180, 266},
      {"wide screen", {1920, 1040}, {840, 500}, 252, 275},
      {"maximised on a wide screen", {1920, 1040}, {1900, 980}, 312, 539},
  };
  for (const Case& c : cases) {
    const BrowserPaneSizes sizes = firstPaneSizes(c.screen, c.panes);
    EXPECT_EQ(sizes.treeWidth, c.treeWidth) << c.name;
    EXPECT_EQ(sizes.listHeight, c.listHeight) << c.name;
  }
}

TEST_F(BrowserInputTest, AtItsFirstSizeAndMaximisedEveryPaneAndColumnShows) {
  CBrowserFrameWnd fresh(store_, *manager_, [](const std::string&, std::uint32_t) {});
  fresh.show();
  settle();
  CBrowserRightTopView* list = fresh.listView();
  CBrowserRightBottomView* preview = fresh.previewView();
  ASSERT_TRUE(eventuallyInEventLoop([&] { return preview->body()->toPlainText() == "See you at noon."; }));
  EXPECT_GE(preview->height(), 100);
  EXPECT_GE(list->height(), preview->height());
  EXPECT_GE(fresh.leftView()->width(), 140);
  // The header's titles and a note's date show whole.
  widgets::CMSFlexGrid* grid = list->grid();
  QFont bold = grid->font();
  bold.setBold(true);
  for (int column : {0, 2}) {
    EXPECT_GE(grid->columnWidth(column), QFontMetrics(bold).horizontalAdvance(grid->GetTextMatrix(0, column)))
        << column;
  }
  EXPECT_GE(grid->columnWidth(2), grid->fontMetrics().horizontalAdvance(grid->GetTextMatrix(1, 2)));
  EXPECT_GE(grid->columnWidth(0), grid->fontMetrics().horizontalAdvance(grid->GetTextMatrix(1, 0)));
  widgets::saveScreenshot(fresh, "notes_browser_first_size");

  const double previewShare = double(preview->height()) / (preview->height() + list->height());
  const double treeShare = double(fresh.leftView()->width()) / fresh.width();
  const int previewHeight = preview->height();
  const widgets::CaptionMetrics m = widgets::frameCaptionMetrics();
  const QSize before = fresh.size();
  QTest::mouseClick(&fresh, Qt::LeftButton, {}, QPoint(fresh.width() - m.fx - 40 + 10, m.fy + 10));
  ASSERT_TRUE(eventuallyInEventLoop([&] { return fresh.isMaximized() && fresh.size() != before; }));
  settle();
  EXPECT_GT(preview->height(), previewHeight);
  EXPECT_NEAR(double(preview->height()) / (preview->height() + list->height()), previewShare, 0.03);
  EXPECT_NEAR(double(fresh.leftView()->width()) / fresh.width(), treeShare, 0.03);
  widgets::saveScreenshot(fresh, "notes_browser_maximised");
}

}  // namespace
}  // namespace quorix::client::notesbrowser

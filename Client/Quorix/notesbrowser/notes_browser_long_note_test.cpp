// A long note read from the notes browser: its preview and its note window
// open at its start, show before the rest of its text is read and laid out
// (which follows from the event loop while the person reads), and still
// take the person to its very end.
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextLayout>
#include <QTextBlock>

#include "Client/Quorix/notesbrowser/notes_browser_test_support.h"
#include "Client/Quorix/notewindows/note_rich_edit.h"
#include "Client/Quorix/notewindows/note_wnd.h"

namespace quorix::client::notesbrowser {
namespace {

using testing::NotesBrowserTest;
using widgets::eventuallyInEventLoop;

constexpr int kParagraphs = 1500;

// A body of many paragraphs of formatted text, each of a few lines and
// beginning with its number.
std::vector<std::uint8_t> longBody() {
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}{\\f1 Arial;}}"
                    "{\\colortbl;\\red200\\green0\\blue0;}\\f0\\fs20 ";
  for (int i = 1; i <= kParagraphs; ++i) {
    rtf += "Paragraph " + std::to_string(i) + ": ";
    for (int sentence = 0; sentence < 4; ++sentence) {
      rtf += "{\\b The minutes} of the meeting were read, {\\f1\\cf1 as agreed} by all who came. ";
    }
    rtf += "\\par ";
  }
  rtf += "}";
  return {rtf.begin(), rtf.end()};
}

// The browser with real note windows: the list's Open shows the note at
// once, as the main frame does with the browser's request.
class LongNoteTest : public NotesBrowserTest {
 protected:
  NoteWindowFactory* windowFactory() override { return &windows_; }
  void SetUp() override {
    NotesBrowserTest::SetUp();
    NoteRecord record = client::testing::noteWith("Minutes of the year", kNoteFlagsReceivedNote);
    record.sender = "pc7";
    record.left = 120;
    record.top = 80;
    record.right = 520;
    record.bottom = 380;
    longId_ = client::testing::saveNote(store_, "Inbox", record, longBody());
    ASSERT_NE(longId_, 0u);
    clickFolder("Draft");
    clickFolder("Inbox");
  }
  notewindows::CNoteRichEdit* preview() { return browser_->previewView()->body(); }

  notewindows::CNoteWindowFactory windows_;
  std::uint32_t longId_ = 0;
};

// What a body shows at a moment: its caret and its selection's other end,
// its scrolling, and how many of its paragraphs have been laid out.
struct BodyState {
  int caret = -1;
  int anchor = -1;
  int scrolled = -1;
  int laidOut = -1;
};

BodyState stateOf(notewindows::CNoteRichEdit* body) {
  int laidOut = 0;
  for (QTextBlock block = body->document()->begin(); block.isValid(); block = block.next()) {
    if (block.layout() != nullptr && block.layout()->lineCount() > 0) ++laidOut;
  }
  return {body->textCursor().position(), body->textCursor().anchor(), body->verticalScrollBar()->value(), laidOut};
}

// The paragraph shown at a point of the body's viewport.
QString paragraphAt(notewindows::CNoteRichEdit* body, QPoint at) { return body->cursorForPosition(at).block().text(); }

// Drags the body's scroll bar handle to the end of its groove.
void dragToTheEnd(QScrollBar* bar) {
  QStyleOptionSlider option;
  option.initFrom(bar);
  option.orientation = bar->orientation();
  option.minimum = bar->minimum();
  option.maximum = bar->maximum();
  option.sliderPosition = bar->sliderPosition();
  option.sliderValue = bar->value();
  option.singleStep = bar->singleStep();
  option.pageStep = bar->pageStep();
  const QRect handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
  const QPoint from = handle.center();
  const QPoint to(from.x(), bar->height() + 40);
  QTest::mousePress(bar, Qt::LeftButton, {}, from);
  QMouseEvent move(QEvent::MouseMove, to, bar->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(bar, &move);
  QTest::mouseRelease(bar, Qt::LeftButton, {}, to);
}

TEST_F(LongNoteTest, ALongNoteOpensAtItsStartBeforeTheRestOfItIsLaidOut) {
  const long row = grid()->GetRows() - 1;
  ASSERT_EQ(grid()->GetRowData(row), static_cast<long>(longId_));
  // The preview, as the row is clicked: at the note's start.
  clickRow(row);
  ASSERT_TRUE(eventuallyInEventLoop([&] { return preview()->toPlainText().startsWith("Paragraph 1: "); }));
  EXPECT_EQ(preview()->textCursor().position(), 0);
  EXPECT_FALSE(preview()->textCursor().hasSelection());
  EXPECT_EQ(preview()->verticalScrollBar()->value(), 0);
  widgets::saveScreenshot(*browser_, "notes_browser_long_note_preview");

  // Double-clicking the row opens the note's window; what it shows at the
  // moment it is shown is kept.
  BodyState shown;
  notewindows::CNoteWnd* window = nullptr;
  onOpen_ = [&](const std::string& folder, std::uint32_t id) {
    ASSERT_EQ(manager_->ShowNote(folder, id, 1), 1);
    window = dynamic_cast<notewindows::CNoteWnd*>(manager_->windows().back());
    ASSERT_NE(window, nullptr);
    shown = stateOf(window->body());
  };
  QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, rowCentre(row));
  ASSERT_TRUE(eventuallyInEventLoop([&] { return window != nullptr; }));
  notewindows::CNoteRichEdit* body = window->body();
  // At its start, nothing selected, and only the paragraphs near the start
  // laid out.
  EXPECT_EQ(shown.caret, 0);
  EXPECT_EQ(shown.anchor, 0);
  EXPECT_EQ(shown.scrolled, 0);
  EXPECT_GT(shown.laidOut, 0);
  EXPECT_LT(shown.laidOut, kParagraphs / 10);
  // Shown, active and ready to read: still only its start laid out.
  QApplication::processEvents();
  EXPECT_LT(stateOf(body).laidOut, kParagraphs / 2);
  EXPECT_TRUE(paragraphAt(body, QPoint(4, 4)).startsWith("Paragraph 1: "));
  widgets::saveScreenshot(*window, "note_window_long_note_start");

  // The rest is read and laid out while the note shows, and the scroll bar
  // takes the reader to the last paragraph.
  ASSERT_TRUE(eventuallyInEventLoop(
      [&] { return body->document()->blockCount() == kParagraphs && stateOf(body).laidOut == kParagraphs; }, 20000));
  EXPECT_EQ(body->verticalScrollBar()->value(), 0);
  dragToTheEnd(body->verticalScrollBar());
  QApplication::processEvents();
  EXPECT_EQ(body->verticalScrollBar()->value(), body->verticalScrollBar()->maximum());
  const QString last = paragraphAt(body, QPoint(4, body->viewport()->height() - 8));
  EXPECT_TRUE(last.startsWith("Paragraph 1500: ")) << last.toStdString();
  widgets::saveScreenshot(*window, "note_window_long_note_end");
}

}  // namespace
}  // namespace quorix::client::notesbrowser

// Note windows with long bodies: a note of one long word, as a careless
// paste or a stranger may send, shows its beginning at once and is read and
// laid out while it shows; its text comes back whole when it is copied,
// forwarded, typed into or saved, and a long line pasted into a note goes
// in as pieces that are sent as the one line they are.
#include <QClipboard>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include "Client/Quorix/notes/body/body_pieces.h"
#include "Client/Quorix/notes/body/rtf_reader.h"
#include "Client/Quorix/notewindows/note_rich_edit.h"
#include "Client/Quorix/notewindows/note_window_test_support.h"

namespace quorix::client::notewindows {
namespace {

using testing::expectScreenshot;
using testing::NoteWindowTest;
using widgets::eventuallyInEventLoop;

constexpr int kLetters = 1'000'000;

QString longWord() { return QStringLiteral("MARK x ") + QString(kLetters, QLatin1Char('B')); }
std::vector<std::uint8_t> longWordBody() {
  const std::string rtf = "{\\rtf1 MARK x " + std::string(kLetters, 'B') + "}";
  return {rtf.begin(), rtf.end()};
}

QString wholeText(const CNoteRichEdit* edit) {
  return body::plainTextBetween(*edit->document(), 0, edit->document()->characterCount() - 1);
}

int laidOutBlocks(const CNoteRichEdit* edit) {
  int laidOut = 0;
  for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next()) {
    if (block.layout() != nullptr && block.layout()->lineCount() > 0) ++laidOut;
  }
  return laidOut;
}

int longestBlock(const CNoteRichEdit* edit) {
  int longest = 0;
  for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next()) {
    longest = std::max(longest, block.length() - 1);
  }
  return longest;
}

class LongBodyTest : public NoteWindowTest {
 protected:
  // The note filed in a folder and shown as the post office shows a
  // received (kind 1) or a stored note.
  CNoteWnd* show(const char* folder, std::uint32_t flags, int kind) {
    NoteRecord note = client::testing::noteWith("One long word", flags);
    note.sender = "pc7";
    note.left = 100, note.top = 80, note.right = 460, note.bottom = 340;
    const std::uint32_t id = client::testing::saveNote(store_, folder, note, longWordBody());
    EXPECT_EQ(manager_->ShowNote(folder, id, kind), 1);
    return dynamic_cast<CNoteWnd*>(manager_->windows().back());
  }
};

TEST_F(LongBodyTest, AOneWordNoteShowsItsBeginningAtOnceAndIsReadWhileItShows) {
  CNoteWnd* note = show("Inbox", kNoteFlagsReceivedNote, 1);
  ASSERT_NE(note, nullptr);
  CNoteRichEdit* edit = note->body();
  // As it is shown: its beginning, at the top, the rest still to be read.
  EXPECT_TRUE(edit->loading());
  EXPECT_TRUE(edit->cursorForPosition(QPoint(4, 4)).block().text().startsWith("MARK x "));
  EXPECT_EQ(edit->verticalScrollBar()->value(), 0);
  EXPECT_LT(edit->document()->characterCount(), kLetters / 4);
  EXPECT_LT(laidOutBlocks(edit), 20);
  expectScreenshot(*note, "note_window_one_long_word");

  // The rest comes in while it shows, in blocks no longer than a piece.
  ASSERT_TRUE(eventuallyInEventLoop([&] { return !edit->loading(); }, 60'000));
  EXPECT_EQ(wholeText(edit), longWord());
  EXPECT_LE(longestBlock(edit), body::kPieceLength);
  EXPECT_EQ(edit->textCursor().position(), 0);
  EXPECT_EQ(edit->verticalScrollBar()->value(), 0);
  EXPECT_FALSE(note->bodyModified());

  // Copied, it is the one word it was.
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), longWord());
}

TEST_F(LongBodyTest, AForwardOfANoteStillBeingReadTakesItWhole) {
  CNoteWnd* note = show("Inbox", kNoteFlagsReceivedNote, 1);
  ASSERT_NE(note, nullptr);
  ASSERT_TRUE(note->body()->loading());
  ASSERT_EQ(manager_->ReplyOrForward("Inbox", note->record.noteId, false, false), 1);
  auto* forward = dynamic_cast<CNoteWnd*>(manager_->windows().back());
  ASSERT_NE(forward, nullptr);
  // Saved as a draft: the forward's lines, then the whole word.
  ASSERT_EQ(manager_->SaveNote(forward), 1);
  NoteRecord saved;
  std::vector<std::uint8_t> rtf;
  ASSERT_EQ(client::testing::readNote(store_, "Draft", forward->record.noteId, saved, rtf), notes_code::kNoteOpened);
  QTextDocument back;
  body::readRtf(QByteArray(reinterpret_cast<const char*>(rtf.data()), static_cast<qsizetype>(rtf.size())), back);
  EXPECT_TRUE(body::plainTextBetween(back, 0, back.characterCount() - 1).endsWith("\n" + longWord()));
}

// A draft being read takes what is typed into it at its start, and keeps
// the whole of its text when it is saved.
TEST_F(LongBodyTest, TypingIntoADraftStillBeingReadKeepsTheWholeText) {
  CNoteWnd* note = show("Draft", 0, 0);
  ASSERT_NE(note, nullptr);
  CNoteRichEdit* edit = note->body();
  ASSERT_TRUE(edit->loading());
  ASSERT_FALSE(edit->isReadOnly());
  edit->setFocus();
  QTest::keyClicks(edit, "Dear Ann, ");
  EXPECT_FALSE(edit->loading());
  EXPECT_EQ(wholeText(edit), "Dear Ann, " + longWord());
  ASSERT_EQ(manager_->SaveNote(note), 1);
  NoteRecord saved;
  std::vector<std::uint8_t> rtf;
  ASSERT_EQ(client::testing::readNote(store_, "Draft", note->record.noteId, saved, rtf), notes_code::kNoteOpened);
  QTextDocument back;
  body::readRtf(QByteArray(reinterpret_cast<const char*>(rtf.data()), static_cast<qsizetype>(rtf.size())), back);
  EXPECT_EQ(body::plainTextBetween(back, 0, back.characterCount() - 1), "Dear Ann, " + longWord());
  expectScreenshot(*note, "note_window_typed_into_long_word");
}

// A paragraph of many pages reads on from piece to piece: each piece ends
// after a word, and the next line goes on with the next word.
TEST_F(LongBodyTest, ALongParagraphReadsOnAcrossItsPieces) {
  std::string rtf = "{\\rtf1 ";
  QString text;
  for (int sentence = 0; text.size() < 20'000; ++sentence) {
    const QString words = QStringLiteral("Sentence %1 of the minutes, as read and agreed. ").arg(sentence);
    text += words;
    rtf += words.toStdString();
  }
  rtf += "}";
  NoteRecord record = client::testing::noteWith("Minutes", kNoteFlagsReceivedNote);
  record.left = 100, record.top = 80, record.right = 460, record.bottom = 340;
  const std::uint32_t id = client::testing::saveNote(store_, "Inbox", record, {rtf.begin(), rtf.end()});
  ASSERT_EQ(manager_->ShowNote("Inbox", id, 0), 1);
  auto* note = dynamic_cast<CNoteWnd*>(manager_->windows().back());
  ASSERT_NE(note, nullptr);
  CNoteRichEdit* edit = note->body();
  ASSERT_TRUE(eventuallyInEventLoop([&] { return !edit->loading(); }, 60'000));
  EXPECT_EQ(wholeText(edit), text);
  const QTextBlock first = edit->document()->begin();
  ASSERT_TRUE(first.next().isValid());
  EXPECT_TRUE(body::continuesParagraph(first.next()));
  EXPECT_TRUE(first.text().endsWith(' '));
  // The end of the first piece in the middle of the window.
  QTextCursor boundary(first.next());
  edit->setTextCursor(boundary);
  edit->ensureCursorVisible();
  const QRect at = edit->cursorRect(boundary);
  edit->verticalScrollBar()->setValue(edit->verticalScrollBar()->value() + at.top() - edit->viewport()->height() / 2);
  expectScreenshot(*note, "note_window_long_paragraph_between_pieces");
}

TEST_F(LongBodyTest, ALongLinePastedGoesInAsPiecesAndIsWrittenAsOneLine) {
  CNoteWnd* draft = newNote();
  ASSERT_NE(draft, nullptr);
  CNoteRichEdit* edit = draft->body();
  edit->setFocus();
  QTest::keyClicks(edit, "Log: ");
  const QString line = QString(200'000, QLatin1Char('Z'));
  QApplication::clipboard()->setText(line + "\nend");
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_LE(longestBlock(edit), body::kPieceLength);
  EXPECT_EQ(wholeText(edit), "Log: " + line + "\nend");
  QTextDocument back;
  body::readRtf(edit->bodyRtf(), back);
  EXPECT_EQ(body::plainTextBetween(back, 0, back.characterCount() - 1), "Log: " + line + "\nend");
  expectScreenshot(*draft, "note_window_pasted_long_line");
}

}  // namespace
}  // namespace quorix::client::notewindows

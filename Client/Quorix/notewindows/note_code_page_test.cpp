// A note's 8-bit texts in the note window and the send-to dialog: what the
// user types goes to the notes folder and to the server as code page 1252
// bytes and comes back the same; stored bytes show as their characters; a
// character the code page lacks is refused where it is typed.
#include <QTest>

#include "Client/Quorix/link/fake_server.h"
#include "Client/Quorix/notewindows/note_settings_dlg.h"
#include "Client/Quorix/notewindows/note_window_test_support.h"
#include "Client/Quorix/notewindows/note_wnd.h"
#include "Client/Quorix/pickers/send_to_dlg.h"
#include "Client/Quorix/widgets/cp1252_field.h"
#include "Client/Quorix/widgets/cp1252_test_support.h"
#include "Client/Quorix/widgets/in_place_edit.h"
#include "Client/Quorix/widgets/qt_test_wait.h"
#include "Platform/network/socket.h"

namespace quorix::client::notewindows {
namespace {

namespace code = notes_code;
using testing::NoteWindowTest;
using widgets::kHighBytes;
using widgets::kHighBytesText;
using widgets::kTypedPunctuation;
using widgets::kTypedPunctuationBytes;

// Where the caption band takes a double click that opens the subject field.
constexpr QPoint kOnCaption(120, 8);

bool contains(const client::testing::Bytes& bytes, const std::string& wanted) {
  return std::string(bytes.begin(), bytes.end()).find(wanted) != std::string::npos;
}

class NoteCodePageTest : public NoteWindowTest {
 protected:
  static void openSubject(CNoteWnd* window) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::mouseDClick(window, Qt::LeftButton, {}, kOnCaption);
    ASSERT_TRUE(window->subjectEdit()->hasFocus());
  }
  // Opens the subject field with a double click on the caption of the
  // active note, types the text and ends the edit with Enter.
  void typeSubject(CNoteWnd* window, const QString& text) {
    openSubject(window);
    ASSERT_TRUE(window->subjectEdit()->isVisible());
    widgets::typeKeys(window->subjectEdit(), text);
    QTest::keyClick(window->subjectEdit(), Qt::Key_Return);
    ASSERT_TRUE(widgets::eventuallyInEventLoop([&] { return !window->subjectEdit()->isVisible(); }));
  }
};

TEST_F(NoteCodePageTest, TypedSubjectAndRecipientsGoToTheFolderAndTheServerAsTheirBytes) {
  client::testing::FakeServer server;
  serverAddress_ = platform::kLoopbackAddress;
  serverPort_ = server.tcpPort();
  manager_ = std::make_unique<CNoteManager>(services());
  CNoteWnd* window = newNote();
  window->resize(420, 150);
  typeSubject(window, kTypedPunctuation);
  EXPECT_EQ(window->record.subject, kTypedPunctuationBytes);
  EXPECT_TRUE(window->shownCaption().endsWith(kTypedPunctuation)) << window->shownCaption().toStdString();
  testing::expectScreenshot(*window, "note_window_subject_punctuation");

  // The send-to dialog takes the recipients as typed: every blank separates
  // two names.
  pickers::CSendToDlg dialog;
  dialog.show();
  dialog.toEdit()->setFocus();
  widgets::typeKeys(dialog.toEdit(), QStringLiteral("Kasse–€ Büro’s"));
  widgets::typeKeys(dialog.ccEdit(), QStringLiteral("„Lager“"));
  testing::expectScreenshot(dialog, "send_to_dialog_punctuation");
  QTest::keyClick(dialog.toEdit(), Qt::Key_Return);
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.finalTo(), "kasse\x96\x80;b\xfcro\x92s;");
  EXPECT_EQ(dialog.finalCc(), "\x84lager\x93;");
  window->address.to = dialog.finalTo();
  window->address.cc = dialog.finalCc();
  window->runCommand(ID_SEND);
  client::testing::Bytes sent;
  ASSERT_TRUE(server.nextConnection(sent));
  EXPECT_TRUE(contains(sent, kTypedPunctuationBytes));
  EXPECT_TRUE(contains(sent, "kasse\x96\x80;b\xfcro\x92s;"));
  EXPECT_TRUE(contains(sent, "\x84lager\x93;"));

  std::vector<NoteRecord> drafts;
  ASSERT_EQ(store_.ReadFolderHeaders("Draft", drafts, true), code::kHeadersRead);
  ASSERT_EQ(drafts.size(), 1u);
  EXPECT_EQ(drafts[0].subject, kTypedPunctuationBytes);
  EXPECT_EQ(drafts[0].sentTo, "kasse\x96\x80;b\xfcro\x92s;");
  const std::uint32_t id = drafts[0].noteId;
  window->runCommand(ID_HIDE);
  QApplication::processEvents();
  ASSERT_EQ(manager_->ShowNote("Draft", id, 0), 1);
  auto* reopened = dynamic_cast<CNoteWnd*>(manager_->windows().back());
  reopened->resize(420, 150);
  EXPECT_TRUE(reopened->shownCaption().endsWith(kTypedPunctuation)) << reopened->shownCaption().toStdString();
  EXPECT_EQ(reopened->record.subject, kTypedPunctuationBytes);
}

TEST_F(NoteCodePageTest, StoredHighBytesShowAsTheCodePagesCharacters) {
  NoteRecord received = client::testing::noteWith(kHighBytes, kNoteFlagsReceivedNote);
  received.sender = "pc\x96\x80";
  const std::uint32_t id = client::testing::saveNote(store_, "Inbox", received, {'x'});
  ASSERT_NE(id, 0u);
  ASSERT_EQ(manager_->ShowNote("Inbox", id, 0), 1);
  auto* window = dynamic_cast<CNoteWnd*>(manager_->windows().back());
  window->resize(700, 150);
  EXPECT_EQ(window->shownCaption(), kHighBytesText + QStringLiteral(" From : Pc–€"));
  testing::expectScreenshot(*window, "note_window_stored_high_bytes");
  // Saved again unchanged, every byte comes back.
  window->modified = true;
  window->runCommand(ID_SAVE);
  std::vector<NoteRecord> inbox;
  ASSERT_EQ(store_.ReadFolderHeaders("Inbox", inbox, true), code::kHeadersRead);
  ASSERT_EQ(inbox.size(), 1u);
  EXPECT_EQ(inbox[0].subject, kHighBytes);
  EXPECT_EQ(inbox[0].sender, "pc\x96\x80");
}

TEST_F(NoteCodePageTest, ACharacterOutsideTheCodePageIsRefusedInTheSubjectWithTheTip) {
  CNoteWnd* window = newNote();
  window->resize(420, 150);
  openSubject(window);
  widgets::CInPlaceEdit* field = window->subjectEdit();
  ASSERT_TRUE(field->isVisible());
  widgets::typeKeys(field, QStringLiteral("Done ✓ – 5 €"));
  EXPECT_EQ(field->text(), QStringLiteral("Done  – 5 €"));
  QLabel* tip = widgets::refusalTipOf(field);
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(tip->isVisible());
  EXPECT_EQ(tip->text(), widgets::cp1252RefusalText(QStringLiteral("✓")));
  EXPECT_TRUE(widgets::saveScreenshotWithTip(*window, field, "note_window_subject_refused"));
  QTest::keyClick(field, Qt::Key_Return);
  ASSERT_TRUE(widgets::eventuallyInEventLoop([&] { return !field->isVisible(); }));
  EXPECT_EQ(window->record.subject, "Done  \x96 5 \x80");

  // The settings dialog's subject field refuses it too.
  CNoteSettingsDlg settings(window);
  settings.show();
  settings.subjectEdit()->setFocus();
  widgets::typeKeys(settings.subjectEdit(), QStringLiteral("a✓b"));
  EXPECT_EQ(settings.subjectEdit()->text(), QStringLiteral("ab"));
  EXPECT_TRUE(widgets::refusalTipOf(settings.subjectEdit())->isVisible());
}

}  // namespace
}  // namespace quorix::client::notewindows

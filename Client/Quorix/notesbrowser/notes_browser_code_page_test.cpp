// Folder names and subjects in the notes browser as code page 1252 text: a
// folder name typed in the folder dialog becomes the folder file's name in
// its bytes, shows in the tree and the Move To menu and takes notes; stored
// subjects and senders show in the list as their characters; a character
// the code page lacks is refused in the dialog.
#include <QLineEdit>
#include <QTimer>
#include <functional>

#include "Client/Quorix/notesbrowser/notes_browser_test_support.h"
#include "Client/Quorix/notewindows/note_folder_dlg.h"
#include "Client/Quorix/widgets/cp1252_field.h"
#include "Client/Quorix/widgets/cp1252_test_support.h"
#include "Client/Quorix/widgets/shaped_button.h"
#include "Platform/files/file_io.h"

namespace quorix::client::notesbrowser {
namespace {

using widgets::eventuallyInEventLoop;
using widgets::kHighBytes;
using widgets::kHighBytesText;
using widgets::kTypedPunctuation;
using widgets::kTypedPunctuationBytes;

class BrowserCodePageTest : public testing::NotesBrowserTest {
 protected:
  // Clicks the tree's button with that tip and, in the folder dialog it
  // opens, does what `answer` does; true once the dialog has closed.
  bool answerFolderDialog(const QString& buttonTip, const std::function<void(notewindows::CNoteFolderDlg&)>& answer) {
    widgets::CShapedButton* button = nullptr;
    for (auto* b : browser_->leftView()->findChildren<widgets::CShapedButton*>()) {
      if (b->toolTip() == buttonTip) button = b;
    }
    if (button == nullptr) return false;
    QTimer answerer;
    bool answered = false;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<notewindows::CNoteFolderDlg*>(QApplication::activeModalWidget());
      if (dialog == nullptr || answered) return;
      answered = true;
      answer(*dialog);
      if (dialog->isVisible()) dialog->reject();
    });
    answerer.start(20);
    QTest::mouseClick(button, Qt::LeftButton);
    const bool closed = eventuallyInEventLoop([&] { return answered && QApplication::activeModalWidget() == nullptr; });
    settle();
    return closed;
  }
  QString cellText(long row, long col) { return grid()->GetTextMatrix(row, col); }
};

TEST_F(BrowserCodePageTest, ATypedFolderNameIsStoredAsItsBytesListedAndTakesNotes) {
  ASSERT_TRUE(answerFolderDialog("Create new notes folder", [](notewindows::CNoteFolderDlg& dialog) {
    dialog.nameEdit()->setFocus();
    widgets::typeKeys(dialog.nameEdit(), kTypedPunctuation);
    widgets::saveScreenshot(dialog, "notes_folder_dialog_punctuation");
    QTest::keyClick(dialog.nameEdit(), Qt::Key_Return);
  }));
  // The folder's file carries the name's bytes.
  EXPECT_EQ(platform::entryKind(notesPath(kTypedPunctuationBytes)), platform::PathKind::File);
  const std::vector<std::string> stored = folders();
  EXPECT_NE(std::find(stored.begin(), stored.end(), kTypedPunctuationBytes), stored.end());
  EXPECT_TRUE(treeTexts().contains(kTypedPunctuation)) << treeTexts().join('|').toStdString();

  // Moved there through the note menu, the note is listed under the folder.
  clickFolder("Inbox");
  const std::uint32_t moved = browser_->listView()->currentNote();
  QStringList offered;
  chooseFolderInMenu(1, "&Move To", kTypedPunctuation, offered, "notes_browser_move_to_punctuation");
  EXPECT_TRUE(offered.contains(kTypedPunctuation)) << offered.join('|').toStdString();
  ASSERT_TRUE(eventuallyInEventLoop([&] { return headersOf(kTypedPunctuationBytes).size() == 1u; }));
  EXPECT_EQ(headersOf(kTypedPunctuationBytes)[0].noteId, moved);
  clickFolder(kTypedPunctuation);
  EXPECT_EQ(gridIds(), (std::vector<std::uint32_t>{moved}));
  widgets::saveScreenshot(*browser_, "notes_browser_punctuation_folder");
}

TEST_F(BrowserCodePageTest, StoredHighBytesShowInTheListAsTheCodePagesCharacters) {
  NoteRecord typed = client::testing::noteWith(kTypedPunctuationBytes, kNoteFlagsReceivedNote);
  typed.sender = "kasse\x96\x80";
  NoteRecord high = client::testing::noteWith(kHighBytes, kNoteFlagsReceivedNote);
  high.sender = "b\xfcro";
  ASSERT_EQ(store_.AddFolder("Caf\xe9 \x93" "2027\x94"), notes_code::kFolderAdded);
  client::testing::saveNote(store_, "Caf\xe9 \x93" "2027\x94", typed, testing::rtf("a"));
  client::testing::saveNote(store_, "Caf\xe9 \x93" "2027\x94", high, testing::rtf("b"));
  browser_->leftView()->FillTree();
  settle();
  EXPECT_TRUE(treeTexts().contains(QStringLiteral("Café “2027”"))) << treeTexts().join('|').toStdString();
  clickFolder(QStringLiteral("Café “2027”"));
  ASSERT_EQ(grid()->GetRows(), 3);
  QStringList subjects{cellText(1, 0), cellText(2, 0)};
  QStringList senders{cellText(1, 1), cellText(2, 1)};
  subjects.sort();
  senders.sort();
  QStringList wantedSubjects{kTypedPunctuation, kHighBytesText};
  wantedSubjects.sort();
  EXPECT_EQ(subjects, wantedSubjects);
  EXPECT_EQ(senders, (QStringList{QStringLiteral("Büro"), QStringLiteral("Kasse–€")}));
  widgets::saveScreenshot(*browser_, "notes_browser_stored_high_bytes");
}

TEST_F(BrowserCodePageTest, TheFolderDialogRefusesACharacterOutsideTheCodePage) {
  QString shown;
  bool tipShown = false;
  QString tipText;
  ASSERT_TRUE(answerFolderDialog("Create new notes folder", [&](notewindows::CNoteFolderDlg& dialog) {
    QLineEdit* field = dialog.nameEdit();
    field->setFocus();
    widgets::typeKeys(field, QStringLiteral("Pläne ✓ 2027"));
    shown = field->text();
    QLabel* tip = widgets::refusalTipOf(field);
    tipShown = tip != nullptr && tip->isVisible();
    if (tip != nullptr) tipText = tip->text();
    widgets::saveScreenshotWithTip(dialog, field, "notes_folder_dialog_refused");
    QTest::keyClick(field, Qt::Key_Return);
  }));
  EXPECT_EQ(shown, QStringLiteral("Pläne  2027"));
  EXPECT_TRUE(tipShown);
  EXPECT_EQ(tipText, widgets::cp1252RefusalText(QStringLiteral("✓")));
  EXPECT_TRUE(treeTexts().contains(QStringLiteral("Pläne  2027")));
  EXPECT_EQ(platform::entryKind(notesPath("Pl\xe4ne  2027")), platform::PathKind::File);
}

}  // namespace
}  // namespace quorix::client::notesbrowser

// Reminder and type names and notes as code page 1252 text: typed in the
// dialogs, they go into the reminders file as their bytes and come back the
// same in the reminders window; stored bytes show as their characters; a
// character the code page lacks is refused where it is typed.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>

#include "Client/Quorix/reminders/reminder_test_support.h"
#include "Client/Quorix/reminders/windows/alarm_window.h"
#include "Client/Quorix/reminders/windows/reminder_dialog.h"
#include "Client/Quorix/reminders/windows/reminder_list_view.h"
#include "Client/Quorix/reminders/windows/reminders_frame.h"
#include "Client/Quorix/reminders/windows/windows_support.h"
#include "Client/Quorix/settings/message_boxes.h"
#include "Client/Quorix/widgets/color_tree_ctrl.h"
#include "Client/Quorix/widgets/cp1252_field.h"
#include "Client/Quorix/widgets/cp1252_test_support.h"
#include "Client/Quorix/widgets/flex_grid.h"
#include "Client/Quorix/widgets/qt_test_application.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::reminders::windows {
namespace {

using store_code::kOpened, store_code::kTypeAdded, store_code::kReminderAdded, store_code::kRemindersRead;
using testing::at;
using widgets::kHighBytes;
using widgets::kHighBytesText;
using widgets::kTypedPunctuation;
using widgets::kTypedPunctuationBytes;

const QString kTypeName = QStringLiteral("Büro – Projekte €");
const std::string kTypeBytes = "B\xfcro \x96 Projekte \x80";
const QString kNote = QStringLiteral("Kaffee „to go“ … 3 €");
const std::string kNoteBytes = "Kaffee \x84to go\x93 \x85 3 \x80";

class QuietBoxes final : public platform::MessageBoxPresenter {
 public:
  platform::MessageBoxAnswer show(std::string_view text, std::string_view, const platform::MessageBoxStyle& style) override {
    texts.emplace_back(text);
    return platform::defaultAnswer(style);
  }
  std::vector<std::string> texts;
};

void settleEvents() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

class RemindersCodePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    widgets::testApplication();
    client::setMessageBoxPresenter(&boxes_);
    ASSERT_EQ(store_.Open("Reminders"), kOpened);
  }
  void TearDown() override {
    setDialogRunner(nullptr);
    client::setMessageBoxPresenter(nullptr);
    store_.Close();
  }
  // The reminders of the type, read back from the file.
  std::vector<ReminderRecord> storedReminders(const std::string& typeName) {
    ReminderTypeRecord type;
    type.name = typeName;
    ReminderList list;
    EXPECT_EQ(store_.ListReminders(&type, &list), kRemindersRead);
    std::vector<ReminderRecord> records;
    for (const auto& r : list) records.push_back(*r);
    CReminderStore::FreeReminderList(&list);
    return records;
  }
  // Shows the dialog the window opens, focuses the field and types into it.
  static void typeInto(QDialog& dialog, QWidget* field, const QString& text) {
    dialog.show();
    field->setFocus();
    widgets::typeKeys(field, text);
  }

  QuietBoxes boxes_;
  quorix::testing::TempFolder dir_{"qx_reminder_code_page"};
  CReminderStore store_{dir_.path()};
};

TEST_F(RemindersCodePageTest, TypedNamesAndNotesAreStoredAsTheirBytesAndListed) {
  CReminderFrameWnd window(&store_);
  window.setGeometry(50, 50, 900, 400);
  window.show();
  settleEvents();
  setDialogRunner([](QDialog& opened) {
    if (auto* type = qobject_cast<CReminderTypeDlg*>(&opened)) {
      typeInto(*type, type->nameEdit(), kTypeName);
      type->OnOK();
      return type->result();
    }
    auto* reminder = qobject_cast<CReminderDlg*>(&opened);
    if (reminder == nullptr) return int(QDialog::Rejected);
    reminder->nameEdit()->clear();
    reminder->noteEdit()->clear();
    typeInto(*reminder, reminder->nameEdit(), kTypedPunctuation);
    reminder->noteEdit()->setFocus();
    widgets::typeKeys(reminder->noteEdit(), kNote);
    widgets::saveScreenshot(*reminder, "reminder_dialog_punctuation");
    reminder->OnOK();
    return reminder->result();
  });
  window.typeView()->OnNewType();
  settleEvents();
  EXPECT_EQ(window.selectedTypeName, kTypeBytes);
  EXPECT_EQ(window.typeView()->tree()->currentItem()->text(0), kTypeName);
  CReminderRightView* list = window.listView();
  list->SetRow(1);
  QTest::keyClick(list->grid(), Qt::Key_Return);
  settleEvents();
  ASSERT_EQ(list->Rows(), 2);
  EXPECT_EQ(list->Text(1, 0), QStringLiteral("    ") + kTypedPunctuation);
  widgets::saveScreenshot(window, "reminders_window_punctuation");

  const std::vector<ReminderRecord> stored = storedReminders(kTypeBytes);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].name, kTypedPunctuationBytes);
  EXPECT_EQ(stored[0].note, kNoteBytes);

  // Closed and opened again, the file gives back the same bytes.
  store_.Close();
  ASSERT_EQ(store_.Open("Reminders"), kOpened);
  CReminderFrameWnd again(&store_);
  again.setGeometry(50, 50, 900, 400);
  again.show();
  settleEvents();
  EXPECT_EQ(again.listView()->Text(1, 0), QStringLiteral("    ") + kTypedPunctuation);
  EXPECT_EQ(storedReminders(kTypeBytes).at(0).name, kTypedPunctuationBytes);
}

TEST_F(RemindersCodePageTest, StoredHighBytesShowAsTheCodePagesCharacters) {
  ReminderTypeRecord type;
  type.name = "Caf\xe9 \x93" "2027\x94";
  ASSERT_EQ(store_.AddType(&type), kTypeAdded);
  ReminderRecord reminder;
  reminder.name = kHighBytes;
  reminder.note = "\x91quoted\x92\xa0\x85";
  reminder.start = at(2026, 3, 10, 9, 30);
  ASSERT_EQ(store_.AddReminder(&type, &reminder), kReminderAdded);
  CReminderFrameWnd window(&store_);
  window.setGeometry(50, 50, 900, 400);
  window.show();
  settleEvents();
  EXPECT_EQ(window.typeView()->tree()->currentItem()->text(0), QStringLiteral("Café “2027”"));
  EXPECT_EQ(window.listView()->Text(1, 0), QStringLiteral("    ") + kHighBytesText);
  widgets::saveScreenshot(window, "reminders_window_stored_high_bytes");

  // Opened and saved unchanged, the reminder keeps every byte.
  QString shownName;
  QString shownNote;
  setDialogRunner([&](QDialog& opened) {
    auto* dialog = qobject_cast<CReminderDlg*>(&opened);
    if (dialog == nullptr) return int(QDialog::Rejected);
    shownName = dialog->nameEdit()->text();
    shownNote = widgets::documentText(*dialog->noteEdit()->document());
    dialog->OnOK();
    return dialog->result();
  });
  window.listView()->OnOpenRow(1);
  EXPECT_EQ(shownName, kHighBytesText);
  EXPECT_EQ(shownNote, QStringLiteral("‘quoted’\u00a0…"));
  const std::vector<ReminderRecord> stored = storedReminders(type.name);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].name, kHighBytes);
  EXPECT_EQ(stored[0].note, "\x91quoted\x92\xa0\x85");  // the no-break space too
}

TEST_F(RemindersCodePageTest, ACharacterOutsideTheCodePageIsRefusedInNameNoteAndType) {
  ReminderTypeRecord type;
  type.name = "Work";
  ASSERT_EQ(store_.AddType(&type), kTypeAdded);
  CReminderDlg dialog(&store_, "Work");
  dialog.nameEdit()->clear();
  dialog.noteEdit()->clear();
  typeInto(dialog, dialog.nameEdit(), QStringLiteral("Call ☎ Anna"));
  EXPECT_EQ(dialog.nameEdit()->text(), QStringLiteral("Call  Anna"));
  QLabel* nameTip = widgets::refusalTipOf(dialog.nameEdit());
  ASSERT_NE(nameTip, nullptr);
  EXPECT_TRUE(nameTip->isVisible());
  EXPECT_EQ(nameTip->text(), widgets::cp1252RefusalText(QStringLiteral("☎")));
  EXPECT_TRUE(widgets::saveScreenshotWithTip(dialog, dialog.nameEdit(), "reminder_dialog_name_refused"));
  dialog.noteEdit()->setFocus();
  widgets::typeKeys(dialog.noteEdit(), QStringLiteral("Ask ✓ – then €"));
  EXPECT_EQ(dialog.noteEdit()->toPlainText(), QStringLiteral("Ask  – then €"));
  QLabel* noteTip = widgets::refusalTipOf(dialog.noteEdit());
  ASSERT_NE(noteTip, nullptr);
  EXPECT_TRUE(noteTip->isVisible());
  EXPECT_EQ(noteTip->text(), widgets::cp1252RefusalText(QStringLiteral("✓")));
  EXPECT_TRUE(widgets::saveScreenshotWithTip(dialog, dialog.noteEdit(), "reminder_dialog_note_refused"));
  dialog.OnOK();
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.record().name, "Call  Anna");
  EXPECT_EQ(dialog.record().note, "Ask  \x96 then \x80");

  CReminderTypeDlg typeDialog(&store_);
  typeInto(typeDialog, typeDialog.nameEdit(), QStringLiteral("Ζ Home"));
  EXPECT_EQ(typeDialog.nameEdit()->text(), QStringLiteral(" Home"));
  EXPECT_TRUE(widgets::refusalTipOf(typeDialog.nameEdit())->isVisible());
}

}  // namespace
}  // namespace quorix::reminders::windows

// The send-to dialog, the active-PC picker, the note settings dialog and
// the folder-name dialog offscreen, with screenshots.
#include <QCheckBox>
#include <algorithm>
#include <QLineEdit>
#include <QListWidget>

#include "Client/Quorix/notewindows/note_colour_chooser.h"
#include "Client/Quorix/notewindows/note_folder_dlg.h"
#include "Client/Quorix/widgets/colorref.h"
#include "Client/Quorix/widgets/dialog_painting.h"
#include "Client/Quorix/notewindows/note_settings_dlg.h"
#include "Client/Quorix/notewindows/note_window_test_support.h"
#include "Client/Quorix/pickers/active_pcs_dlg.h"
#include "Client/Quorix/pickers/send_to_dlg.h"
#include "Client/Quorix/settings/client_settings.h"

namespace quorix::client::notewindows {
namespace {

using testing::NoteWindowTest;
using testing::expectScreenshot;

TEST_F(NoteWindowTest, SendToDialogNormalisesItsListsAndRemembersTheHideFlag) {
  pickers::CSendToDlg dialog;
  dialog.toEdit()->setText("PC1, pc1 pc2");
  dialog.ccEdit()->setText("pc2;pc3");
  dialog.hideBox()->setChecked(true);
  dialog.show();
  expectScreenshot(dialog, "send_to_dialog");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.finalTo(), "pc1;pc2;");
  EXPECT_EQ(dialog.finalCc(), "pc3;");
  EXPECT_TRUE(GetDeleteOnSuccessfulSend());
}

TEST_F(NoteWindowTest, SendToDialogRefusesAnEmptyTo) {
  pickers::CSendToDlg dialog;
  dialog.toEdit()->setText(" ;; ");
  dialog.show();
  dialog.accept();
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(boxes_.texts, (std::vector<std::string>{"Please specify a PC name."}));
}

TEST_F(NoteWindowTest, PlusWithoutServerChangesNothingAndIsLogged) {
  pickers::setSendToServerForTesting([] { return pickers::ServerEndpoint{}; });
  pickers::CSendToDlg dialog;
  dialog.toEdit()->setText("pc5");
  EXPECT_EQ(dialog.RequestActivePcs(1167), 0);
  EXPECT_EQ(dialog.toEdit()->text(), "pc5");
  pickers::setSendToServerForTesting(nullptr);
  const auto log = client::testing::fileBytes(dir_.path() + "/QuorixCliLog");
  EXPECT_NE(std::string(log.begin(), log.end()).find("Socket Error! Unable to Create Socket!"), std::string::npos);
}

TEST_F(NoteWindowTest, ActivePcPickerShowsSortedCapitalisedNames) {
  pickers::CActivePcsDlg picker(nullptr, "desk2;admin;desk1;");
  ASSERT_EQ(picker.list()->count(), 3);
  EXPECT_EQ(picker.list()->item(0)->text(), "Admin");
  EXPECT_EQ(picker.list()->item(2)->text(), "Desk2");
  picker.list()->item(0)->setCheckState(Qt::Checked);
  picker.list()->item(2)->setCheckState(Qt::Checked);
  picker.show();
  expectScreenshot(picker, "active_pcs_dialog");
  picker.accept();
  EXPECT_EQ(picker.pickedNames(), "Admin;Desk2;");
}

TEST_F(NoteWindowTest, SettingsDialogPresetsAndPreview) {
  CNoteSettingsDlg dialog;
  dialog.subject = "Plan";
  dialog.showDate = true;
  dialog.loadMembers();
  dialog.chooser()->applyPreset(7);
  dialog.show();
  expectScreenshot(dialog, "note_settings_dialog");
  dialog.accept();
  EXPECT_EQ(dialog.frameColour, 0xFF0000u);
  EXPECT_EQ(dialog.bodyColour, 0xFFB7B7u);
  EXPECT_EQ(dialog.titleColour, 0xFFFFFFu);
  EXPECT_EQ(dialog.subject, "Plan");
  EXPECT_TRUE(dialog.showDate);
  struct Hit {
    QPoint at;
    ColourTarget target;
  };
  for (const Hit& hit : {Hit{{130, 110}, ColourTarget::Body}, Hit{{150, 140}, ColourTarget::Title},
                         Hit{{126, 86}, ColourTarget::Frame}, Hit{{194, 141}, ColourTarget::Frame},
                         Hit{{124, 86}, ColourTarget::None}, Hit{{196, 100}, ColourTarget::None}}) {
    EXPECT_EQ(colourTargetAt(hit.at), hit.target) << hit.at.x() << "," << hit.at.y();
  }
}

TEST_F(NoteWindowTest, FolderDialogAddsRenamesAndReportsRefusals) {
  struct Step {
    bool rename;
    const char* name;
    const char* message;
    bool close;
  };
  std::string old;
  for (const Step& step : {Step{false, "   ", "Please specify a folder name.", false},
                           Step{false, "Projects", "", true},
                           Step{false, "projects", "Notes folder already exists", false},
                           Step{false, "inbox", "Notes folder already exists", false}}) {
    const FolderOutcome outcome = applyFolderName(store_, step.rename, old, step.name);
    EXPECT_EQ(outcome.message, step.message) << step.name;
    EXPECT_EQ(outcome.close, step.close) << step.name;
  }
  old = "Nowhere";
  EXPECT_EQ(applyFolderName(store_, true, old, "Else").message, "Notes folder does not exist");
  old = "Projects";
  EXPECT_TRUE(applyFolderName(store_, true, old, " Plans ").close);
  EXPECT_EQ(old, "Plans");
  // Names are checked by the store, found ignoring case, and a rename never
  // takes the name of another folder.
  ASSERT_TRUE(applyFolderName(store_, false, old, "Work").close);
  struct Change {
    bool rename;
    const char* from;
    const char* to;
    const char* message;
    bool close;
  };
  for (const Change& change : {Change{false, "", "a/b", "Unable to add new folder", false},
                               Change{false, "", "..", "Unable to add new folder", false},
                               Change{true, "Plans", "work", "Unable to modify folder name", false},
                               Change{true, "Plans", "INBOX", "Unable to modify folder name", false},
                               Change{true, "Plans", "../evil", "Unable to modify folder name", false},
                               Change{true, "pLANS", "Ideas", "", true}}) {
    old = change.from;
    const FolderOutcome outcome = applyFolderName(store_, change.rename, old, change.to);
    EXPECT_EQ(outcome.message, change.message) << change.from << " -> " << change.to;
    EXPECT_EQ(outcome.close, change.close) << change.from << " -> " << change.to;
  }
  std::vector<std::string> folders;
  ASSERT_EQ(store_.ListFolders(folders), notes_code::kFoldersListed);
  std::sort(folders.begin(), folders.end());
  EXPECT_EQ(folders, (std::vector<std::string>{"Draft", "Ideas", "Inbox", "Sent", "Trash", "Work"}));
  old = "Plans";  // Plans is now Ideas
  EXPECT_EQ(applyFolderName(store_, true, old, "Plans").message, "Notes folder does not exist");
  old = "Ideas";
  ASSERT_TRUE(applyFolderName(store_, true, old, "Plans").close);
  CNoteFolderDlg dialog(&store_);
  dialog.renameMode = true;
  dialog.oldName = "Plans";
  dialog.prepare();
  EXPECT_EQ(dialog.nameEdit()->maxLength(), 30);
  EXPECT_EQ(dialog.windowTitle(), "Modify Folder Name");
  dialog.show();
  expectScreenshot(dialog, "note_folder_dialog");
  // A painted dialog: the blue border, and the name field's 1-pixel border.
  const QImage image = dialog.grab().toImage();
  const QRect edit(dialog.nameEdit()->mapTo(&dialog, QPoint(0, 0)), dialog.nameEdit()->size());
  EXPECT_EQ(widgets::toColorRef(image.pixelColor(0, 40)), 0xE39976u);
  // Its painted caption: the white band with the title in dark blue, and
  // the round close button at the right end.
  EXPECT_EQ(widgets::toColorRef(image.pixelColor(image.width() / 2, 4)), 0xFFFFFFu);
  bool title = false;
  for (int x = 4; x < 120 && !title; ++x) {
    for (int y = 2; y < 20 && !title; ++y) title = widgets::toColorRef(image.pixelColor(x, y)) == 0xC65D21u;
  }
  EXPECT_TRUE(title);
  const widgets::CaptionMetrics m = widgets::dialogCaptionMetrics();
  const QColor closeCentre = image.pixelColor(image.width() - m.fx - 10, m.fy + 3);  // above the cross
  EXPECT_GT(closeCentre.blue(), closeCentre.red() + 40);  // the blue disc
  EXPECT_EQ(widgets::toColorRef(image.pixelColor(edit.topLeft() - QPoint(1, 1))), 0xEEBAA6u);
  EXPECT_EQ(widgets::toColorRef(image.pixelColor(edit.bottomRight() + QPoint(1, 1))), 0xEEBAA6u);
}

}  // namespace
}  // namespace quorix::client::notewindows

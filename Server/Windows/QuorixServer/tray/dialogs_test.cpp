// The tray's dialogs on the offscreen platform: what each reads, refuses
// and saves, through the same actions as the control tool.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <filesystem>

#include "Common/administrator_account.h"
#include "Server/Windows/QuorixServer/config/preferences_file.h"
#include "Server/Windows/QuorixServer/licences/alert_settings.h"
#include "Server/Windows/QuorixServer/licences/password_file.h"
#include "Server/Windows/QuorixServer/testing/answering_boxes.h"
#include "Server/Windows/QuorixServer/testing/server_test_support.h"
#include "Server/Windows/QuorixServer/tray/about_dialog.h"
#include "Server/Windows/QuorixServer/tray/alert_dialog.h"
#include "Server/Windows/QuorixServer/tray/database_path_dialog.h"
#include "Server/Windows/QuorixServer/tray/password_dialog.h"
#include "Server/Windows/QuorixServer/tray/preferences_dialog.h"
#include "Server/Windows/QuorixServer/tray/tray_test_support.h"

namespace quorix::server::tray {
namespace {

namespace fs = std::filesystem;

class TrayDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::testApplication();
    context().boxes = &boxes_;
    logs_ = folder_.useLogFolder();
    quorixdb_ = context().settings.current().quorixdatabasePath;
    fs::create_directories(quorixdb_);
  }
  ServerContext& context() { return folder_.context(); }

  ServerTestFolder folder_;
  server::testing::AnsweringBoxes boxes_;
  std::string logs_;
  std::string quorixdb_;
};

TEST_F(TrayDialogs, PreferencesShowTheValuesRefuseABadSizeAndSave) {
  context().settings.update([](ServerSettings& s) {
    s.timeSyncOption = 0;
    s.maxLogMB = 5;
  });
  PreferencesDialog dialog(context());
  EXPECT_EQ(dialog.windowTitle(), "Quorix Server-Preference.........");
  EXPECT_FALSE(dialog.timeSyncBox()->isChecked());
  EXPECT_EQ(dialog.timeSyncBox()->text(), "Allow Time Sychronizaton");
  EXPECT_EQ(dialog.logSizeField()->text(), "5");
  dialog.show();
  ASSERT_TRUE(testing::saveScreenshot(dialog, "server_preferences_dialog"));

  dialog.timeSyncBox()->setChecked(true);
  dialog.logSizeField()->setText("five");
  dialog.confirm();
  EXPECT_TRUE(dialog.isVisible());  // refused: still open
  EXPECT_EQ(context().settings.current().maxLogMB, 5u);
  EXPECT_EQ(context().settings.current().timeSyncOption, 1u);  // taken at once

  dialog.logSizeField()->setText("2147");
  dialog.confirm();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  PreferencesRecord stored;
  SetTimeSyncOption(context(), stored);
  EXPECT_EQ(stored.timeSyncOption, 1u);
  EXPECT_EQ(stored.maxLogMB, 2147u);
  EXPECT_TRUE(boxes_.shown().empty());
}

TEST_F(TrayDialogs, PasswordChangesOnlyWithTheRightPasswordTypedTwice) {
  ASSERT_EQ(CreatePasswordFile(context(), kAdministratorUserName, kDefaultAdministratorPassword), 0u);
  PasswordDialog dialog(context());
  EXPECT_EQ(dialog.windowTitle(), "Configure Admin Password....");
  EXPECT_EQ(dialog.currentField()->maxLength(), 8);
  EXPECT_EQ(dialog.currentField()->echoMode(), QLineEdit::Password);
  dialog.show();
  dialog.currentField()->setText("wrong");
  dialog.newField()->setText("s3cret");
  dialog.confirmField()->setText("s3cret");
  ASSERT_TRUE(testing::saveScreenshot(dialog, "server_password_dialog"));

  dialog.confirm();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(dialog.currentField()->text().isEmpty());
  dialog.currentField()->setText("tavik");
  dialog.confirmField()->setText("s3creT");
  dialog.confirm();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(dialog.confirmField()->text().isEmpty());
  EXPECT_EQ(ValidateUserPassword(context(), kAdministratorUserName, HashPassword("tavik")), 1u);

  dialog.confirmField()->setText("s3cret");
  dialog.confirm();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(ValidateUserPassword(context(), kAdministratorUserName, HashPassword("s3cret")), 1u);
  const std::vector<std::string> expected = {
      "Password specified is incorrect",
      "The passwords you typed don't match. Please type and confirm the\npassword again.",
      "Password changed successfully"};
  EXPECT_EQ(boxes_.texts(), expected);
  EXPECT_EQ(boxes_.shown().back().style.icon, platform::MessageBoxIcon::Information);
}

TEST_F(TrayDialogs, AlertsShowTheFileFollowTheClicksAndSave) {
  AlertSettings settings;
  settings.noteRecipients = "pc1;pc2";
  settings.mailAlertsOn = 1;
  settings.mailMethod = kMailMethodLocal;
  ASSERT_EQ(WriteAlertSettings(context(), "test", settings), 0u);
  AlertDialog dialog(context());
  ASSERT_TRUE(dialog.loaded());
  EXPECT_EQ(dialog.windowTitle(), "Configure Alert...");
  EXPECT_TRUE(dialog.noteBox()->isChecked());
  EXPECT_EQ(dialog.noteRecipients()->text(), "pc1;pc2");
  EXPECT_TRUE(dialog.mapiButton()->isChecked());
  EXPECT_FALSE(dialog.smtpServer()->isEnabled());
  EXPECT_FALSE(dialog.senderAddress()->isEnabled());
  EXPECT_EQ(dialog.portField()->text(), "25");
  dialog.show();
  ASSERT_TRUE(testing::saveScreenshot(dialog, "server_alert_dialog"));

  dialog.smtpButton()->click();  // SMTP: server, sender and port open
  EXPECT_TRUE(dialog.smtpServer()->isEnabled() && dialog.senderAddress()->isEnabled() &&
              dialog.portField()->isEnabled());
  dialog.mailBox()->click();  // no mail: every mail control shut
  EXPECT_FALSE(dialog.mailRecipients()->isEnabled() || dialog.mapiButton()->isEnabled() ||
               dialog.smtpServer()->isEnabled() || dialog.portField()->isEnabled());
  dialog.noteBox()->click();
  EXPECT_FALSE(dialog.noteRecipients()->isEnabled());
  EXPECT_FALSE(dialog.smtpServer()->isEnabled());  // the note box leaves the mail controls as they were
  dialog.smtpServer()->setText("mail.example.org");
  dialog.portField()->setText("587");
  ASSERT_TRUE(testing::saveScreenshot(dialog, "server_alert_dialog_clicked"));
  dialog.confirm();
  EXPECT_FALSE(dialog.isVisible());
  AlertSettings saved;
  ASSERT_EQ(ReadAlertSettings(context(), "test", saved), 0u);
  EXPECT_EQ(saved.noteAlertsOn, 0u);
  EXPECT_EQ(saved.mailAlertsOn, 0u);
  EXPECT_EQ(saved.mailMethod, kMailMethodSmtp);
  EXPECT_EQ(saved.smtpServer, "mail.example.org");
  EXPECT_EQ(saved.smtpPort, 587u);
  EXPECT_TRUE(boxes_.shown().empty());
}

TEST_F(TrayDialogs, AlertsRefuseAnEmptySenderAndTellAnUnreadableFile) {
  ASSERT_EQ(WriteAlertSettings(context(), "test", AlertSettings{}), 0u);
  {
    AlertDialog dialog(context());
    dialog.show();
    dialog.senderAddress()->clear();
    ASSERT_TRUE(testing::saveScreenshot(dialog, "server_alert_dialog_empty_sender"));
    dialog.confirm();
    EXPECT_FALSE(dialog.isVisible());
  }
  AlertSettings kept;
  ASSERT_EQ(ReadAlertSettings(context(), "test", kept), 0u);
  EXPECT_EQ(kept, AlertSettings{});

  fs::remove(quorixdb_ + "/alerts");
  AlertDialog unreadable(context());
  EXPECT_FALSE(unreadable.loaded());
  unreadable.show();
  EXPECT_TRUE(testing::processEventsUntil([&] { return !unreadable.isVisible(); }));
  const std::vector<std::string> expected = {"Error Updating Alert Information", "Error Reading Alert Information"};
  EXPECT_EQ(boxes_.texts(), expected);
}

TEST_F(TrayDialogs, TheDatabasePathMovesToTheChosenFolder) {
  fs::create_directories(quorixdb_ + "/db");
  writeText(quorixdb_ + "/db/pc1", "record");
  const std::string parent = folder_ / "chosen";
  fs::create_directories(parent);
  DatabasePathDialog dialog(context());
  EXPECT_EQ(dialog.windowTitle(), "Quorix Server- Change Database Path");
  EXPECT_FALSE(dialog.pathField()->isEnabled());
  EXPECT_EQ(dialog.pathField()->text().toStdString(), quorixdb_);
  dialog.show();
  ASSERT_TRUE(testing::saveScreenshot(dialog, "server_database_path_dialog"));
  dialog.setFolderPicker([&] { return QString::fromStdString(parent); });
  dialog.browse();
  EXPECT_TRUE(dialog.pathField()->isEnabled());
  EXPECT_EQ(dialog.pathField()->text().toStdString(), parent);
  dialog.changePath();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(readText(parent + "/quorixdb/db/pc1"), "record");
  EXPECT_FALSE(fs::exists(quorixdb_));
  const std::vector<std::string> expected = {"Do you want to Move the old database to new path?",
                                             "Quorix Database changed"};
  EXPECT_EQ(boxes_.texts(), expected);
  EXPECT_EQ(boxes_.shown().front().caption, "Quorix Server");
}

TEST_F(TrayDialogs, AMoveIntoTheOldFolderIsRefusedAndTheDialogStays) {
  DatabasePathDialog dialog(context());
  dialog.show();
  dialog.setFolderPicker([&] { return QString::fromStdString(quorixdb_); });
  dialog.browse();
  ASSERT_TRUE(testing::saveScreenshot(dialog, "server_database_path_dialog_browsed"));
  dialog.changePath();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(fs::exists(quorixdb_));
  EXPECT_EQ(boxes_.texts().back(), "The database cannot move into its own folder");
}

TEST_F(TrayDialogs, TheAboutBoxNamesTheVersion) {
  AboutDialog dialog;
  EXPECT_EQ(dialog.windowTitle(), "About Quorix Server Version 3.5");
  dialog.show();
  ASSERT_TRUE(testing::saveScreenshot(dialog, "server_about_dialog"));
}

}  // namespace
}  // namespace quorix::server::tray

#include "Server/Windows/QuorixServer/licences/alert_settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "Common/wire_codes.h"
#include "Platform/files/folder_list.h"
#include "Platform/network/host_names.h"
#include "Server/Windows/QuorixServer/licences/alert_dialog_values.h"
#include "Server/Windows/QuorixServer/testing/server_test_support.h"

namespace quorix::server {
namespace {

class AlertSettingsFile : public ::testing::Test {
 protected:
  AlertSettingsFile() {
    std::filesystem::create_directories(std::filesystem::path(alertInfoFilePath(context())).parent_path());
  }
  ServerContext& context() { return folder_.context(); }

  ServerTestFolder folder_;
};

TEST_F(AlertSettingsFile, StartUpCreatesTheDefaultsInTheirByteLayout) {
  EXPECT_EQ(IsAlertInfoFilePresent(context()), 0u);
  ASSERT_EQ(CreateAlertInfoFile(context()), 0u);
  EXPECT_EQ(IsAlertInfoFilePresent(context()), 1u);
  std::string host;
  ASSERT_TRUE(platform::localHostName(host).ok());
  AlertSettings read;
  ASSERT_EQ(ReadAlertSettings(context(), "test", read), 0u);
  EXPECT_EQ(read.noteAlertsOn, 1u);
  // The computer name: the host name up to its first ".", as the list of systems files it.
  EXPECT_EQ(read.noteRecipients, platform::computerNameOf(host));
  EXPECT_EQ(read.mailAlertsOn, 1u);
  EXPECT_EQ(read.mailRecipients, kPlaceholderMailRecipient);
  EXPECT_EQ(read.mailMethod, kMailMethodLocal);
  EXPECT_EQ(read.smtpServer, kPlaceholderSmtpServer);
  EXPECT_EQ(read.senderAddress, kPlaceholderSender);
  EXPECT_EQ(read.smtpPort, 25u);

  AlertSettings small{0, 1, "pc", 0, "a@b", 1, "h", "s@t", 2525};
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(encodeAlertSettings(small, bytes));
  const std::string expected("\0\0\0\0" "\1\0\0\0" "\2\0pc" "\0\0\0\0" "\3\0a@b" "\1\0\0\0" "\1\0h"
                             "\3\0s@t" "\xDD\x09\0\0",
                             37);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
}

TEST_F(AlertSettingsFile, AFolderOfThatNameIsReportedAndTruncatedFilesAreRefused) {
  std::filesystem::create_directories(alertInfoFilePath(context()));
  EXPECT_EQ(IsAlertInfoFilePresent(context()), kResultError);
  std::filesystem::remove(alertInfoFilePath(context()));

  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(encodeAlertSettings(AlertSettings{}, bytes));
  AlertSettings out;
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
    EXPECT_FALSE(decodeAlertSettings(part, out)) << "cut at " << cut;
  }
  // The note fields alone are enough for the note sender.
  std::vector<std::uint8_t> noteOnly(bytes.begin(), bytes.begin() + 10);
  EXPECT_TRUE(decodeAlertSettings(noteOnly, out, kNoteAlertFields));
  AlertSettings tooLong;
  tooLong.noteRecipients.assign(0x10000, 'x');
  EXPECT_FALSE(encodeAlertSettings(tooLong, bytes));
  EXPECT_EQ(WriteAlertSettings(context(), "test", tooLong), kResultError);
  EXPECT_EQ(ReadAlertSettings(context(), "test", out), kResultError);  // missing file
}

AlertDialogValues validDialog() {
  AlertDialogValues v;
  v.noteAlertsChecked = true;
  v.noteRecipients = "pc1;pc2";
  v.mailAlertsChecked = true;
  v.mailRecipients = "a@example.org";
  v.smtpChecked = true;
  v.smtpServer = "mail.example.org";
  v.senderAddress = "server@example.org";
  v.portText = "587";
  return v;
}

TEST(AlertDialogClicks, EachClickLeavesTheEnabledStatesOfItsControls) {
  enum Click { Note, Mail, Method };
  struct Expected {
    bool note, recipients, buttons, smtp, sender, port;
  };
  const struct {
    const char* name;
    Click click;
    bool noteChecked, mailChecked, mapi;
    Expected expected;
  } cases[] = {
      {"note ticked", Note, true, false, false, {true, false, false, true, true, true}},
      {"note unticked", Note, false, true, true, {false, false, false, true, true, true}},
      {"mail unticked", Mail, true, false, false, {false, false, false, false, false, false}},
      {"mail ticked with MAPI", Mail, false, true, true, {false, true, true, false, false, false}},
      {"mail ticked with SMTP", Mail, false, true, false, {false, true, true, true, true, true}},
      {"MAPI chosen", Method, false, true, true, {false, false, false, false, false, false}},
      {"SMTP chosen", Method, false, true, false, {false, false, false, true, true, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Before the click: note field and mail recipients disabled, the SMTP fields enabled.
    AlertDialogValues v;
    v.smtpServerEnabled = v.senderEnabled = v.portEnabled = true;
    v.noteAlertsChecked = c.noteChecked;
    v.mailAlertsChecked = c.mailChecked;
    v.localMailChecked = c.mapi;
    v.smtpChecked = !c.mapi;
    if (c.click == Note) onNoteAlertsClicked(v);
    if (c.click == Mail) onMailAlertsClicked(v);
    if (c.click == Method) onMailMethodClicked(v);
    EXPECT_EQ(v.noteRecipientsEnabled, c.expected.note);
    EXPECT_EQ(v.mailRecipientsEnabled, c.expected.recipients);
    EXPECT_EQ(v.methodButtonsEnabled, c.expected.buttons);
    EXPECT_EQ(v.smtpServerEnabled, c.expected.smtp);
    EXPECT_EQ(v.senderEnabled, c.expected.sender);
    EXPECT_EQ(v.portEnabled, c.expected.port);
  }
}

TEST_F(AlertSettingsFile, DialogReadsBackWhatItSaved) {
  ASSERT_EQ(WriteAlertInfoFromDialog(context(), validDialog()), 0u);
  AlertDialogValues shown;
  ASSERT_EQ(ReadAlertInfoToDialog(context(), shown), 0u);
  EXPECT_TRUE(shown.noteAlertsChecked && shown.noteRecipientsEnabled);
  EXPECT_EQ(shown.noteRecipients, "pc1;pc2");
  EXPECT_TRUE(shown.smtpChecked);
  EXPECT_FALSE(shown.localMailChecked);
  EXPECT_TRUE(shown.mailRecipientsEnabled && shown.smtpServerEnabled && shown.senderEnabled && shown.portEnabled &&
              shown.methodButtonsEnabled);
  EXPECT_EQ(shown.portText, "587");
  EXPECT_EQ(shown.senderAddress, "server@example.org");

  AlertSettings s;
  ASSERT_EQ(ReadAlertSettings(context(), "test", s), 0u);
  s.mailAlertsOn = 0;
  s.noteAlertsOn = 0;
  ASSERT_EQ(WriteAlertSettings(context(), "test", s), 0u);
  ASSERT_EQ(ReadAlertInfoToDialog(context(), shown), 0u);
  EXPECT_FALSE(shown.noteRecipientsEnabled || shown.mailRecipientsEnabled || shown.senderEnabled ||
               shown.portEnabled || shown.methodButtonsEnabled);
  EXPECT_TRUE(shown.smtpServerEnabled);  // the SMTP radio enables its server edit

  s.mailMethod = 7;
  ASSERT_EQ(WriteAlertSettings(context(), "test", s), 0u);
  EXPECT_EQ(ReadAlertInfoToDialog(context(), shown), kResultError);
}

struct RefusedSave {
  const char* name;
  void (*change)(AlertDialogValues&);
};

TEST_F(AlertSettingsFile, RefusedSavesKeepThePreviousFile) {
  const RefusedSave cases[] = {
      {"empty note recipients", [](AlertDialogValues& v) { v.noteRecipients.clear(); }},
      {"empty mail recipients", [](AlertDialogValues& v) { v.mailRecipients.clear(); }},
      {"empty smtp server", [](AlertDialogValues& v) { v.smtpServer.clear(); }},
      {"empty sender even with mail off",
       [](AlertDialogValues& v) {
         v.senderAddress.clear();
         v.mailAlertsChecked = false;
       }},
      {"port not a number", [](AlertDialogValues& v) { v.portText = "25a"; }},
      {"port negative", [](AlertDialogValues& v) { v.portText = "-1"; }},
      {"port too large", [](AlertDialogValues& v) { v.portText = "4294967296"; }},
      {"port empty", [](AlertDialogValues& v) { v.portText = ""; }},
  };
  ASSERT_EQ(CreateAlertInfoFile(context()), 0u);
  const std::string before = readText(alertInfoFilePath(context()));
  for (const RefusedSave& c : cases) {
    AlertDialogValues v = validDialog();
    c.change(v);
    EXPECT_EQ(WriteAlertInfoFromDialog(context(), v), kResultError) << c.name;
    EXPECT_EQ(readText(alertInfoFilePath(context())), before) << c.name;
  }
  AlertDialogValues v = validDialog();
  v.portText = " 4294967295 ";
  v.localMailChecked = true;
  v.noteRecipients.assign(40'000, 'n');
  ASSERT_EQ(WriteAlertInfoFromDialog(context(), v), 0u);
  AlertSettings s;
  ASSERT_EQ(ReadAlertSettings(context(), "test", s), 0u);
  EXPECT_EQ(s.smtpPort, 4294967295u);
  EXPECT_EQ(s.mailMethod, kMailMethodLocal);
  EXPECT_EQ(s.noteRecipients.size(), kAlertEditLimit);
  // No temporary file is left beside the settings or in the current folder.
  std::vector<std::string> files;
  ASSERT_TRUE(platform::listFolderNames(std::filesystem::path(alertInfoFilePath(context())).parent_path(), files).ok());
  EXPECT_EQ(files.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "~qxalert.tmp"));
}

}  // namespace
}  // namespace quorix::server

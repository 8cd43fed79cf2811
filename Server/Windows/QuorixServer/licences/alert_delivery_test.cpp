// AlertByNote and AlertByMail over an alerts file in a temporary folder,
// with the note poster and the mail senders replaced by recorders.
#include <gtest/gtest.h>

#include <filesystem>

#include "Common/wire_codes.h"
#include "Server/Windows/QuorixServer/licences/alert_mail.h"
#include "Server/Windows/QuorixServer/licences/alert_note.h"
#include "Server/Windows/QuorixServer/licences/alert_settings.h"
#include "Server/Windows/QuorixServer/licences/alert_texts.h"
#include "Server/Windows/QuorixServer/licences/local_mail.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/licences/note_mail_info.h"
#include "Server/Windows/QuorixServer/testing/server_test_support.h"
#include "Server/Windows/QuorixServer/licences/software_test_support.h"
#include "Server/Windows/QuorixServer/licences/swinfo_file.h"
#include "Server/Windows/QuorixServer/licences/violation_check.h"

namespace quorix::server {
namespace {

const AlertReport kReport{"Editor", 5, 7, 6};

struct SmtpCall {
  std::string sender, recipient, subject, body, server;
  std::uint32_t port;
};

class AlertDelivery : public ::testing::Test {
 protected:
  AlertDelivery() {
    std::filesystem::create_directories(std::filesystem::path(alertInfoFilePath(context())).parent_path());
    context().serverAddressForNotes = 0x7F000001;
    context().notePoster = [this](IpAddress address, const AlertNote& note) {
      noteAddresses_.push_back(address.hostOrder());
      notes_.push_back(note);
      return noteResult_;
    };
    context().mail = AlertMailSenders{
        [this](const std::string& subject, const std::string& text, const std::string& recipient) {
          localCalls_.push_back({subject, text, recipient});
          return recipient == failingRecipient_ ? kResultError : 0u;
        },
        [this](const std::string& sender, const std::string& recipient, const std::string& subject,
               const std::string& body, const std::string& server, std::uint32_t port) {
          smtpCalls_.push_back({sender, recipient, subject, body, server, port});
          return recipient == failingRecipient_ ? 550u : 0u;
        }};
  }
  void useSettings(const AlertSettings& s) { ASSERT_EQ(WriteAlertSettings(context(), "test", s), 0u); }
  static AlertSettings smtpSettings() {
    AlertSettings s;
    s.noteRecipients = "pc1";
    s.mailRecipients = "a@example.org;b@example.org";
    s.mailMethod = kMailMethodSmtp;
    s.smtpServer = "127.0.0.1";
    s.senderAddress = "server@example.org";
    s.smtpPort = 2525;
    return s;
  }

  ServerContext& context() { return folder_.context(); }

  ServerTestFolder folder_;
  int noteResult_ = 0;
  std::string failingRecipient_;
  std::vector<std::uint32_t> noteAddresses_;
  std::vector<AlertNote> notes_;
  std::vector<std::vector<std::string>> localCalls_;
  std::vector<SmtpCall> smtpCalls_;
};

TEST_F(AlertDelivery, DefaultSettingsGiveANoteToThisMachineAndNoMail) {
  ASSERT_EQ(CreateAlertInfoFile(context()), 0u);
  AlertSettings defaults;
  ASSERT_EQ(ReadAlertSettings(context(), "test", defaults), 0u);
  EXPECT_EQ(AlertByNote(context(), kReport), 0u);
  ASSERT_EQ(notes_.size(), 1u);
  EXPECT_EQ(noteAddresses_[0], 0x7F000001u);
  const AlertNote& n = notes_[0];
  EXPECT_EQ(n.to, defaults.noteRecipients);
  EXPECT_EQ(n.subject, "Licence Violation Alert");
  EXPECT_EQ(n.text, formatAlertNoteText(kReport));
  EXPECT_EQ(n.frameColour, 0x0063B3BEu);
  EXPECT_EQ(n.bodyColour, 0x00D3EAEDu);
  EXPECT_EQ(n.titleTextColour, 0x00FF0000u);
  EXPECT_EQ(n.priority, 2u);
  EXPECT_EQ(n.stayOnTop, 1u);
  EXPECT_EQ(n.showDate, 0u);
  EXPECT_EQ(AlertByMail(context(), kReport), kResultError);  // the placeholder recipient is still there
  EXPECT_TRUE(localCalls_.empty() && smtpCalls_.empty());
}

TEST_F(AlertDelivery, NoteSwitchRecipientsAndPosterFailures) {
  AlertSettings s;
  s.noteRecipients = "";
  useSettings(s);
  EXPECT_EQ(AlertByNote(context(), kReport), 0u);  // nobody to tell counts as told
  EXPECT_TRUE(notes_.empty());
  s.noteRecipients = "pc1;pc2";
  s.noteAlertsOn = 0;
  useSettings(s);
  EXPECT_EQ(AlertByNote(context(), kReport), kResultError);
  s.noteAlertsOn = 1;
  useSettings(s);
  noteResult_ = -4;
  EXPECT_EQ(AlertByNote(context(), kReport), kResultError);
  EXPECT_NE(readText("error.log").find("Unable to Send Quorix Note"), std::string::npos);
  std::filesystem::remove(alertInfoFilePath(context()));
  EXPECT_EQ(AlertByNote(context(), kReport), kResultError);
  EXPECT_NE(readText("error.log").find("Unable to create alert file"), std::string::npos);
}

// A PC that the recipients text names twice (in another case, or again
// after others) gets the alert once: the relay delivers a note once per
// name it lists.
TEST_F(AlertDelivery, APcNamedTwiceAmongTheRecipientsGetsOneNote) {
  const struct {
    const char* recipients;
    const char* to;
  } cases[] = {
      {"pc1", "pc1"},
      {"pc1;pc2;", "pc1;pc2;"},  // nobody twice: the text as it stands
      {"PC1;pc1", "PC1"},
      {"pc1;pc2;PC1;;pc2", "pc1;pc2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.recipients);
    AlertSettings s;
    s.noteRecipients = c.recipients;
    useSettings(s);
    notes_.clear();
    EXPECT_EQ(AlertByNote(context(), kReport), 0u);
    ASSERT_EQ(notes_.size(), 1u);
    EXPECT_EQ(notes_[0].to, c.to);
  }
}

TEST_F(AlertDelivery, SmtpMailGoesToEveryAddressAndCountsWhenAnyArrives) {
  useSettings(smtpSettings());
  EXPECT_EQ(AlertByMail(context(), kReport), 0u);
  ASSERT_EQ(smtpCalls_.size(), 2u);
  EXPECT_EQ(smtpCalls_[0].recipient, "a@example.org");
  EXPECT_EQ(smtpCalls_[1].recipient, "b@example.org");
  EXPECT_EQ(smtpCalls_[0].sender, "server@example.org");
  EXPECT_EQ(smtpCalls_[0].subject, "Licence Violation Alert");
  EXPECT_EQ(smtpCalls_[0].body, formatSmtpMailText(kReport));
  EXPECT_EQ(smtpCalls_[0].server, "127.0.0.1");
  EXPECT_EQ(smtpCalls_[0].port, 2525u);

  failingRecipient_ = "a@example.org";
  EXPECT_EQ(AlertByMail(context(), kReport), 0u);
  AlertSettings one = smtpSettings();
  one.mailRecipients = "a@example.org";
  useSettings(one);
  EXPECT_EQ(AlertByMail(context(), kReport), kResultError);
}

TEST_F(AlertDelivery, PlaceholdersSwitchesAndUnknownMethodsSendNothing) {
  const struct {
    const char* name;
    void (*change)(AlertSettings&);
  } cases[] = {
      {"placeholder sender", [](AlertSettings& s) { s.senderAddress = kPlaceholderSender; }},
      {"placeholder server", [](AlertSettings& s) { s.smtpServer = kPlaceholderSmtpServer; }},
      {"placeholder recipient", [](AlertSettings& s) { s.mailRecipients = kPlaceholderMailRecipient; }},
      {"placeholder recipient, local mail",
       [](AlertSettings& s) {
         s.mailRecipients = kPlaceholderMailRecipient;
         s.mailMethod = kMailMethodLocal;
       }},
      {"mail alerts off", [](AlertSettings& s) { s.mailAlertsOn = 0; }},
      {"unknown method", [](AlertSettings& s) { s.mailMethod = 2; }},
  };
  for (const auto& c : cases) {
    AlertSettings s = smtpSettings();
    c.change(s);
    useSettings(s);
    EXPECT_EQ(AlertByMail(context(), kReport), kResultError) << c.name;
  }
  EXPECT_TRUE(smtpCalls_.empty() && localCalls_.empty());
  EXPECT_NE(readText("error.log").find("Invalid mail type alert dialog"), std::string::npos);
}

TEST_F(AlertDelivery, LocalMailGoesToEveryAddressWithThePlainText) {
  AlertSettings s = smtpSettings();
  s.mailMethod = kMailMethodLocal;
  s.mailRecipients = "a@example.org, b@example.org";
  s.senderAddress = kPlaceholderSender;  // not needed for local mail
  useSettings(s);
  failingRecipient_ = " b@example.org";
  EXPECT_EQ(AlertByMail(context(), kReport), 0u);
  ASSERT_EQ(localCalls_.size(), 2u);
  EXPECT_EQ(localCalls_[0], (std::vector<std::string>{"Licence Violation Alert", formatLocalMailText(kReport),
                                                      "a@example.org"}));
  EXPECT_EQ(localCalls_[1][2], " b@example.org");
}

TEST_F(AlertDelivery, AFreshServerNotesAViolationOnceAndRetriesTheMailEveryCheck) {
  ASSERT_EQ(CreateAlertInfoFile(context()), 0u);
  std::filesystem::create_directories(context().settings.current().databasePath);
  const std::string db = context().settings.current().databasePath;
  for (int i = 0; i < 3; ++i) writeText(db + "/pc" + std::to_string(i), recordBytes({"Editor"}));
  const AlertWays ways{[this](const AlertReport& report) { return AlertByNote(context(), report); },
                       [this](const AlertReport& report) { return AlertByMail(context(), report); }};
  ASSERT_EQ(CheckSoftwareViolation(context(), 1, ways), 0u);  // the first refresh makes the table
  ASSERT_EQ(ModifySoftwareInfoDatabase(context(), {{1, "Editor", 2, 2}}), 0u);
  for (int check = 0; check < 3; ++check) ASSERT_EQ(CheckSoftwareViolation(context(), 1, ways), 0u);
  ASSERT_EQ(notes_.size(), 1u);
  EXPECT_NE(notes_[0].text.find("Number of installations: \\b 3\\b0"), std::string::npos);
  AlertRecord record;
  record.title = "Editor";
  ASSERT_EQ(ReadNoteMailSentInfo(context(), record), 0u);
  EXPECT_EQ(record.noteSent, 1u);
  EXPECT_EQ(record.mailSent, 0u);
  // At 10:05 the note goes out again although it was sent.
  SystemTime fiveAfterTen;
  fiveAfterTen.hour = 10;
  fiveAfterTen.minute = 5;
  ASSERT_EQ(CheckSoftwareViolation(context(), violationCheckArgument(fiveAfterTen), ways), 0u);
  EXPECT_EQ(notes_.size(), 2u);
}

class LocalMail : public ::testing::Test {
 protected:
  ServerContext& context() { return folder_.context(); }

  ServerTestFolder folder_;
};

TEST_F(LocalMail, HandsTheMessageToSendmailOrFailsAsAMissingLibrary) {
  std::vector<std::string> seenArgv;
  std::string seenInput;
  int status = 0;
  context().localMailer = {[] { return std::string("/usr/sbin/sendmail"); },
                           [&](const std::vector<std::string>& argv, const std::string& input) {
                             seenArgv = argv;
                             seenInput = input;
                             return status;
                           }};
  EXPECT_EQ(SendMAPIMail(context(), "Licence Violation Alert", "Hello,\n.\nbye", " a@example.org"), 0u);
  EXPECT_EQ(seenArgv, (std::vector<std::string>{"/usr/sbin/sendmail", "-oi", "--", "a@example.org"}));
  EXPECT_EQ(seenInput,
            "From: admin\nTo: a@example.org\nSubject: Licence Violation Alert\n\nHello,\n.\nbye\n");
  status = 75;
  EXPECT_EQ(SendMAPIMail(context(), "S", "t", "a@example.org"), kResultError);
  seenArgv.clear();
  EXPECT_EQ(SendMAPIMail(context(), "S", "t", "a@example.org\nBcc: c@d"), kResultError);
  EXPECT_TRUE(seenArgv.empty());

  context().localMailer = {[] { return std::string(); }, nullptr};
  EXPECT_EQ(SendMAPIMail(context(), "S", "t", "a@example.org"), 2u);
  EXPECT_NE(readText("error.log").find("Error in laoding library for sending mail"), std::string::npos);
}

TEST_F(LocalMail, RunWithInputFeedsTheProgramAndReportsItsStatus) {
  const std::string out = folder_ / "got.txt";
  EXPECT_EQ(runWithInput({"/bin/sh", "-c", "cat > \"$0\"", out}, "line one\n.\nline three\n"), 0);
  EXPECT_EQ(readText(out), "line one\n.\nline three\n");
  EXPECT_EQ(runWithInput({"/bin/sh", "-c", "exit 3"}, ""), 3);
  // A program that ends without reading its input fails the run and raises no SIGPIPE here.
  EXPECT_NE(runWithInput({"/bin/sh", "-c", "exit 0"}, std::string(1 << 20, 'x')), 0);
  EXPECT_EQ(runWithInput({"/nonexistent/program"}, "x"), -1);
  EXPECT_EQ(runWithInput({"/bin/sh", "-c", "exec sleep 5"}, "", std::chrono::milliseconds(200)), -1);
}

}  // namespace
}  // namespace quorix::server

#include "Server/Windows/QuorixServer/licences/smtp_client.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <thread>

#include "Common/wire_codes.h"
#include "Platform/processes/process.h"
#include "Platform/network/socket.h"
#include "Platform/network/tcp_listener.h"
#include "Platform/network/tcp_stream.h"
#include "Platform/network/wake_signal.h"
#include "Server/Windows/QuorixServer/licences/alert_mail.h"
#include "Server/Windows/QuorixServer/licences/alert_settings.h"
#include "Server/Windows/QuorixServer/testing/server_test_support.h"

namespace quorix::server {
namespace {

TEST(SmtpText, ReplyCodesAndTheMessageData) {
  const struct {
    const char* name;
    const char* reply;
    unsigned code;
  } replies[] = {
      {"single line", "220 ready\r\n", 220},
      {"bare code", "250\r\n", 250},
      {"multi line", "250-first\r\n250-second\r\n250 last\r\n", 250},
      {"not a number", "abc ready\r\n", 0},
      {"code glued to text", "250x\r\n", 0},
      {"code out of range", "999 what\r\n", 0},
      {"empty", "", 0},
  };
  for (const auto& r : replies) EXPECT_EQ(smtpReplyCode(r.reply), r.code) << r.name;

  EXPECT_EQ(smtpMessageData(" s@x ", " r@y", "Subj", "line1\n.dot\r\n..two\rend"),
            "From: s@x\r\nTo: r@y\r\nSubject: Subj\r\nContent-Type: text/html\r\n\r\n"
            "line1\r\n..dot\r\n...two\r\nend\r\n.\r\n");
}

// The aiosmtpd server of testing/smtp_test_server.py, started for one test
// and ended by it.
class RealSmtpServer : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string script = QX_SMTP_TEST_SERVER;
    if (!platform::isExecutable("/usr/bin/python3") || !pythonHasSmtpServer()) {
      GTEST_SKIP() << "no SMTP server to test against: install python3-aiosmtpd";
    }
    ASSERT_TRUE(server_.start({"/usr/bin/python3", script, folder_.path()}).ok());
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(folder_ / "port"); }, std::chrono::seconds(20)));
    port_ = static_cast<std::uint32_t>(std::stoul(readText(folder_ / "port")));
  }
  void TearDown() override {
    if (server_.running()) {
      server_.signal(SIGTERM);
      // A server that does not end in time is killed when server_ goes.
      (void)server_.wait(std::chrono::seconds(20));
    }
  }
  static bool pythonHasSmtpServer() {
    platform::StartOptions quiet;
    quiet.discardOutput = true;
    quiet.errorFile = "/dev/null";
    platform::ChildProcess probe;
    int exitStatus = -1;
    return probe.start({"/usr/bin/python3", "-c", "import aiosmtpd"}, quiet).ok() &&
           probe.wait(std::chrono::seconds(60), &exitStatus).ok() && exitStatus == 0;
  }
  std::string mail(int n) { return readText(folder_ / ("mail" + std::to_string(n) + ".txt")); }

  ServerContext& context() { return folder_.context(); }

  ServerTestFolder folder_;
  platform::ChildProcess server_;
  std::uint32_t port_ = 0;
};

TEST_F(RealSmtpServer, DeliversTheDotStuffedMessageToTheRecipient) {
  const std::string body = "<b>Hello,</b><br>\n.starts with a dot\n.\nend";
  ASSERT_EQ(SendSMTPMail(context(), "server@example.org", " admin@example.org", "Licence Violation Alert", body,
                         "127.0.0.1", port_),
            0u);
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(folder_ / "mail1.txt"); }));
  const std::string got = mail(1);
  EXPECT_NE(got.find("FROM server@example.org\nTO admin@example.org\n"), std::string::npos) << got;
  EXPECT_EQ(got.find("HELO None"), std::string::npos) << got;
  EXPECT_NE(got.find("Subject: Licence Violation Alert\r\nContent-Type: text/html\r\n\r\n<b>Hello,</b><br>\r\n"
                     ".starts with a dot\r\n.\r\nend"),
            std::string::npos)
      << got;
}

TEST_F(RealSmtpServer, ARefusedRecipientEndsTheDialogueWithItsCode) {
  EXPECT_EQ(SendSMTPMail(context(), "server@example.org", "refused@example.org", "S", "body", "127.0.0.1", port_),
            550u);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "mail1.txt"));
  // Addresses that would break a command line are never sent.
  EXPECT_EQ(SendSMTPMail(context(), "server@example.org", "a@b\r\nRCPT TO:<c@d>", "S", "b", "127.0.0.1", port_),
            kResultError);
  EXPECT_EQ(SendSMTPMail(context(), "server@example.org", "a@b", "S", "b", "127.0.0.1", 0), kResultError);
}

TEST_F(RealSmtpServer, AnAlertMailCountsAsSentWhenEitherAddressTakesIt) {
  std::filesystem::create_directories(std::filesystem::path(alertInfoFilePath(context())).parent_path());
  AlertSettings s;
  s.mailRecipients = "refused@example.org; ok@example.org";
  s.mailMethod = kMailMethodSmtp;
  s.smtpServer = "127.0.0.1";
  s.senderAddress = "server@example.org";
  s.smtpPort = port_;
  ASSERT_EQ(WriteAlertSettings(context(), "test", s), 0u);
  EXPECT_EQ(AlertByMail(context(), {"Editor", 5, 7, 6}), 0u);
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(folder_ / "mail1.txt"); }));
  const std::string got = mail(1);
  EXPECT_NE(got.find("TO ok@example.org\n"), std::string::npos) << got;
  EXPECT_NE(got.find("Number of installations: <b>7</b>"), std::string::npos) << got;
  EXPECT_FALSE(std::filesystem::exists(folder_ / "mail2.txt"));
  s.mailRecipients = "refused@example.org";
  ASSERT_EQ(WriteAlertSettings(context(), "test", s), 0u);
  EXPECT_EQ(AlertByMail(context(), {"Editor", 5, 7, 6}), kResultError);
}

// A loopback peer that answers every line with the next canned reply.
class CannedPeer {
 public:
  explicit CannedPeer(std::vector<std::string> replies) : replies_(std::move(replies)) {
    EXPECT_TRUE(platform::openListener({platform::kLoopbackAddress, 0}, 4, listener_).ok());
    platform::Ipv4Endpoint local;
    EXPECT_TRUE(platform::localEndpoint(listener_, local).ok());
    port_ = local.port;
    thread_ = std::thread([this] { serve(); });
  }
  ~CannedPeer() { thread_.join(); }
  std::uint16_t port() const { return port_; }

 private:
  void serve() {
    platform::Socket peer;
    // The listener does not block: poll it, for at most ten seconds.
    platform::Ipv4Endpoint from;
    int error = 0;
    if (platform::waitReadable(listener_.fd(), nullptr, std::chrono::seconds(10)) != platform::WaitOutcome::Readable) {
      return;
    }
    if (platform::acceptConnection(listener_, peer, from, error) != platform::AcceptCode::Accepted) return;
    for (const std::string& reply : replies_) {
      if (reply == "<wait>") {  // read a line and never answer it
        char c = 0;
        while (platform::receiveExact(peer, &c, 1, std::chrono::seconds(5)).ok() && c != '\n') {
        }
        continue;
      }
      if (!platform::sendAll(peer, reply.data(), reply.size()).ok()) return;
      char c = 0;
      while (platform::receiveExact(peer, &c, 1, std::chrono::seconds(5)).ok() && c != '\n') {
      }
    }
    char c = 0;
    (void)platform::receiveExact(peer, &c, 1, std::chrono::seconds(2));
  }

  std::vector<std::string> replies_;
  platform::Socket listener_;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

TEST(SmtpDialogueFailures, EachStepStopsAtAnUnexpectedReply) {
  const struct {
    const char* name;
    std::vector<std::string> replies;
    std::uint32_t result;
  } cases[] = {
      {"greeting refused", {"554 go away\r\n"}, 554},
      {"multi-line greeting then HELO refused", {"220-hi\r\n220 ready\r\n", "502 no\r\n"}, 502},
      {"garbage greeting", {"hello there\r\n"}, kResultError},
      {"sender refused", {"220 ready\r\n", "250 hi\r\n", "553 bad sender\r\n"}, 553},
      {"no answer to HELO", {"220 ready\r\n", "<wait>"}, kResultError},
  };
  ServerTestFolder folder;
  for (const auto& c : cases) {
    CannedPeer peer(c.replies);
    EXPECT_EQ(SendSMTPMail(folder.context(), "s@x", "r@y", "S", "b", "127.0.0.1", peer.port(),
                           std::chrono::milliseconds(500)),
              c.result)
        << c.name;
  }
}

TEST(SmtpDialogueFailures, NoServerListeningIsAConnectionError) {
  ServerTestFolder folder;
  platform::Socket probe;
  ASSERT_TRUE(platform::openListener({platform::kLoopbackAddress, 0}, 4, probe).ok());
  platform::Ipv4Endpoint local;
  ASSERT_TRUE(platform::localEndpoint(probe, local).ok());
  probe.close();  // the port is now closed
  EXPECT_EQ(
      SendSMTPMail(folder.context(), "s@x", "r@y", "S", "b", "127.0.0.1", local.port, std::chrono::milliseconds(500)),
      kResultError);
  EXPECT_NE(readText("error.log").find("Sockate connection error"), std::string::npos);
}

}  // namespace
}  // namespace quorix::server

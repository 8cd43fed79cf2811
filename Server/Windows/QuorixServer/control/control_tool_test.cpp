// qxserverctl against a server running in the test's process: the tool is
// started as a program, finds the control socket in the run-time folder the
// test gives it, and changes the server while it serves.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <atomic>
#include <filesystem>

#include "Common/administrator_account.h"
#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/processes/process.h"
#include "Platform/network/tcp_stream.h"
#include "Server/Windows/QuorixServer/admin/control_commands.h"
#include "Server/Windows/QuorixServer/admin/control_server.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/control/control_options.h"
#include "Server/Windows/QuorixServer/core/tray_icon.h"
#include "Server/Windows/QuorixServer/licences/alert_settings.h"
#include "Server/Windows/QuorixServer/licences/password_file.h"
#include "Server/Windows/QuorixServer/testing/control_tool_run.h"
#include "Server/Windows/QuorixServer/testing/loopback_server.h"
#include "Server/Windows/QuorixServer/testing/server_test_support.h"

namespace quorix::server {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testing::ToolRun;

class ControlTool : public ::testing::Test {
 protected:
  void SetUp() override {
    context().tray = &tray_;
    ASSERT_EQ(server_.start(), StartOutcome::Ready);
    ASSERT_TRUE(control_.start());
  }
  void TearDown() override {
    control_.stop();
    server_.stop();
  }
  ServerContext& context() { return folder_.context(); }

  // Runs qxserverctl with the arguments and input; its status and output.
  ToolRun run(const std::vector<std::string>& arguments, const std::string& input = "") {
    return testing::runControlTool(QXSERVERCTL, arguments, input, folder_.path(), folder_.path());
  }

  // VALIDATE_PASSWORD for the administrator with the hash of password: the result word.
  int validate(const std::string& password) {
    ByteWriter request;
    request.writeU16(VALIDATE_PASSWORD);
    EXPECT_TRUE(request.writeString16(kAdministratorUserName));
    EXPECT_TRUE(request.writeString16(HashPassword(password)));
    platform::Socket socket;
    if (!platform::connectTcp({platform::kLoopbackAddress, server_.tcpPort()}, 2000ms, socket).ok()) return -1;
    EXPECT_TRUE(platform::sendAll(socket, request.bytes().data(), request.size(), 2000ms).ok());
    ::shutdown(socket.fd(), SHUT_WR);
    std::uint8_t reply[4];
    if (!platform::receiveExact(socket, reply, sizeof reply, 5000ms).ok()) return -1;
    return loadU16(reply + 2);
  }

  ServerTestFolder folder_;
  HeadlessTray tray_;
  testing::LoopbackServer server_{folder_.context(), {.receiveTimeout = 1000ms}};
  std::atomic<int> exits_{0};
  ControlServer control_{folder_.context(), {[this] { ++exits_; }}};
};

TEST_F(ControlTool, ChangesThePasswordAndTheNextLoginNeedsTheNewOne) {
  ASSERT_EQ(validate(kDefaultAdministratorPassword), 0);
  const ToolRun wrong = run({"password"}, "guess\nnew-one\nnew-one\n");
  EXPECT_EQ(wrong.status, 1);
  EXPECT_EQ(wrong.err, "Password specified is incorrect\n");
  const ToolRun changed = run({"password"}, "tavik\nnew-one\nnew-one\n");
  EXPECT_EQ(changed.status, 0) << changed.err;
  EXPECT_EQ(changed.out, "Password changed successfully\n");
  EXPECT_EQ(validate(kDefaultAdministratorPassword), kResultWrongPassword);
  EXPECT_EQ(validate("new-one"), 0);
}

// The tray's password fields stop at 8 characters and only those count:
// the tool refuses a longer password instead of storing a cut one, and so
// does the server for a request that carries one.
TEST_F(ControlTool, RefusesPasswordsLongerThanTheFieldsHold) {
  const struct {
    const char* name;
    std::string input;
    const char* complaint;
  } cases[] = {
      {"new", "tavik\nninechars\nninechars\n", "a password has at most 8 characters; the new password has 9"},
      {"current", "tavik-and-more\nshort\nshort\n",
       "a password has at most 8 characters; the current password has 14"},
      {"confirmed", "tavik\nshort\nshort-too-long\n",
       "a password has at most 8 characters; the confirmed password has 14"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun refused = run({"password"}, c.input);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err.rfind(std::string("qxserverctl: ") + c.complaint + "\n", 0), 0u) << refused.err;
  }
  EXPECT_EQ(validate(kDefaultAdministratorPassword), 0);
  EXPECT_EQ(validate("ninechar"), kResultWrongPassword);
  // Exactly 8 characters are taken whole.
  EXPECT_EQ(run({"password"}, "tavik\neightchr\neightchr\n").status, 0);
  EXPECT_EQ(validate("eightchr"), 0);

  ControlRequest request;
  request.command = ControlCommand::ChangePassword;
  request.current = "eightchr";
  request.newPassword = request.confirmation = "ninechars";
  const ControlOutcome outcome = executeControlRequest(context(), request);
  EXPECT_FALSE(outcome.reply.done);
  EXPECT_EQ(outcome.reply.lines, std::vector<std::string>{"A password has at most 8 characters"});
  EXPECT_EQ(validate("eightchr"), 0);
}

// A number option with something else says which value is wrong, and the
// settings stay.
TEST_F(ControlTool, ANumberOptionWithoutANumberNamesTheValue) {
  const struct {
    std::vector<std::string> arguments;
    const char* complaint;
  } cases[] = {
      {{"alerts", "--port", "abc"}, "--port takes a number from 1 to 65535, not \"abc\""},
      {{"alerts", "--port", "70000"}, "--port takes a number from 1 to 65535, not \"70000\""},
      {{"alerts", "--port", "0"}, "--port takes a number from 1 to 65535, not \"0\""},
  };
  AlertSettings before;
  ASSERT_EQ(ReadAlertSettings(context(), "test", before), 0u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.complaint);
    const ToolRun refused = run(c.arguments);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err.rfind(std::string("qxserverctl: ") + c.complaint + "\n", 0), 0u) << refused.err;
  }
  AlertSettings after;
  ASSERT_EQ(ReadAlertSettings(context(), "test", after), 0u);
  EXPECT_EQ(after, before);
}

TEST_F(ControlTool, ChangesTheAlertSettingsAndRefusesAnEmptySender) {
  const ToolRun set = run({"alerts", "--notes", "off", "--mail-recipients", "admin@example.org", "--method", "smtp",
                           "--smtp-server", "mail.example.org", "--port", "587"});
  EXPECT_EQ(set.status, 0) << set.err;
  EXPECT_NE(set.out.find("Mail Options: SMTP Server\n"), std::string::npos) << set.out;
  AlertSettings stored;
  ASSERT_EQ(ReadAlertSettings(context(), "test", stored), 0u);
  EXPECT_EQ(stored.noteAlertsOn, 0u);
  EXPECT_EQ(stored.mailRecipients, "admin@example.org");
  EXPECT_EQ(stored.mailMethod, kMailMethodSmtp);
  EXPECT_EQ(stored.smtpServer, "mail.example.org");
  EXPECT_EQ(stored.smtpPort, 587u);

  const ToolRun refused = run({"alerts", "--sender", ""});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "Error Updating Alert Information\n");
  AlertSettings kept;
  ASSERT_EQ(ReadAlertSettings(context(), "test", kept), 0u);
  EXPECT_EQ(kept, stored);
}

TEST_F(ControlTool, MovesTheDatabaseWhileTheServerRuns) {
  const std::string old = context().settings.current().quorixdatabasePath;
  const std::string parent = folder_ / "moved-to";
  const ToolRun moved = run({"database-path", parent, "--move"});
  ASSERT_EQ(moved.status, 0) << moved.err;
  EXPECT_EQ(moved.out, "Quorix Database changed\n");
  const std::string now = parent + "/quorixdb";
  EXPECT_EQ(context().settings.current().quorixdatabasePath, now);
  EXPECT_FALSE(fs::exists(old));
  // The moved password file answers the next login, and the logs follow.
  EXPECT_EQ(validate(kDefaultAdministratorPassword), 0);
  EXPECT_TRUE(fs::exists(now + "/passwd"));
  EXPECT_NE(readText(now + "/log/server.log").find("Server is UP - "), std::string::npos);
  WriteMsgLog(context(), EventLog::Server, "test", "after the move");
  EXPECT_NE(readText(now + "/log/server.log").find("test:after the move:"), std::string::npos);
  EXPECT_NE(readText(context().settings.current().configFilePath).find("QuorixdatabasePath=" + now + "\n"),
            std::string::npos);
}

TEST_F(ControlTool, AFailingMoveKeepsTheOldPaths) {
  const ServerSettings before = context().settings.current();
  const std::string config = readText(before.configFilePath);
  fs::create_symlink(folder_ / "nowhere", before.quorixdatabasePath + "/unreadable");
  const std::string parent = folder_ / "moved-to";
  const ToolRun failed = run({"database-path", parent, "--move"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find("QuorixDatabase is not moved completely to NewLocation\n"), std::string::npos);
  const ServerSettings after = context().settings.current();
  EXPECT_EQ(after.quorixdatabasePath, before.quorixdatabasePath);
  EXPECT_EQ(after.databasePath, before.databasePath);
  EXPECT_EQ(after.logPath, before.logPath);
  EXPECT_EQ(readText(before.configFilePath), config);
  EXPECT_FALSE(fs::exists(parent + "/quorixdb"));
  EXPECT_EQ(validate(kDefaultAdministratorPassword), 0);
}

// A folder read from a file with its line end ("$(cat file)" keeps a
// carriage return), or with a tab or a line feed in its name: refused with
// status 1 and the reason, before anything moves.
TEST_F(ControlTool, AFolderWhoseNameHoldsAControlCharacterIsRefused) {
  const ServerSettings before = context().settings.current();
  const std::string config = readText(before.configFilePath);
  for (const std::string leaf : {"moved-to\r", "moved\tto", "moved\nto"}) {
    SCOPED_TRACE(escapeControlCharacters(leaf));
    const std::string parent = folder_ / leaf;
    fs::create_directories(parent);
    const ToolRun refused = run({"database-path", parent, "--move"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("The folder \"" + escapeControlCharacters(parent) + "\" cannot hold the database: its name holds a"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(context().settings.current().quorixdatabasePath, before.quorixdatabasePath);
    EXPECT_EQ(readText(before.configFilePath), config);
    EXPECT_TRUE(fs::is_empty(parent));
  }
  EXPECT_EQ(validate(kDefaultAdministratorPassword), 0);
}

TEST_F(ControlTool, ShowsAndSetsThePreferencesAndTellsTheState) {
  const ToolRun shown = run({"preferences"});
  EXPECT_EQ(shown.status, 0);
  EXPECT_EQ(shown.out, "Allow Time Sychronizaton: on\nMax. Log File Size: 2 MB\n");
  const ToolRun set = run({"preferences", "--time-sync", "off", "--max-log-mb", "40"});
  EXPECT_EQ(set.out, "Allow Time Sychronizaton: off\nMax. Log File Size: 40 MB\n");
  EXPECT_EQ(context().settings.current().maxLogMB, 40u);
  const ToolRun refused = run({"preferences", "--max-log-mb", "2148"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(context().settings.current().maxLogMB, 40u);
  EXPECT_EQ(run({"status"}).out, "QuorixServer: Ready\n");
  EXPECT_EQ(run({"update-database"}).out, "Quorix Database updated\n");
  EXPECT_EQ(run({"about"}).out.substr(0, 32), "About Quorix Server Version 3.5\n");
}

TEST_F(ControlTool, ExitAnswersFirstAndThenAsksForTheExit) {
  const ToolRun bye = run({"exit"});
  EXPECT_EQ(bye.status, 0);
  EXPECT_EQ(bye.out, "QuorixServer is exiting\n");
  EXPECT_TRUE(eventually([&] { return exits_.load() == 1; }, 5s));
}

TEST_F(ControlTool, WrongUseAndNoServerEndWithStatusTwo) {
  const ToolRun unknown = run({"reboot"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("unknown command reboot"), std::string::npos);
  EXPECT_EQ(run({"password"}, "only one line\n").status, 2);
  EXPECT_EQ(run({"database-path", "/srv"}).status, 2);
  control_.stop();
  const ToolRun nobody = run({"status"});
  EXPECT_EQ(nobody.status, 2);
  EXPECT_NE(nobody.err.find("no QuorixServer answers"), std::string::npos);
}

TEST(ControlOptions, EachCommandLineMakesItsRequest) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> input;
    bool ok;
    ControlCommand command;
  } cases[] = {
      {"status", {"status"}, {}, true, ControlCommand::Status},
      {"status with an option", {"status", "--x"}, {}, false, ControlCommand::Status},
      {"preferences shown", {"preferences"}, {}, true, ControlCommand::ShowPreferences},
      {"preferences set", {"preferences", "--max-log-mb", "3"}, {}, true, ControlCommand::SetPreferences},
      {"time sync neither on nor off", {"preferences", "--time-sync", "yes"}, {}, false, ControlCommand::Status},
      {"option without value", {"preferences", "--max-log-mb"}, {}, false, ControlCommand::Status},
      {"alerts shown", {"alerts"}, {}, true, ControlCommand::ShowAlerts},
      {"alerts set", {"alerts", "--method", "mapi"}, {}, true, ControlCommand::SetAlerts},
      {"unknown method", {"alerts", "--method", "pigeon"}, {}, false, ControlCommand::Status},
      {"unknown option", {"alerts", "--colour", "red"}, {}, false, ControlCommand::Status},
      {"password", {"password"}, {"a", "b", "b"}, true, ControlCommand::ChangePassword},
      {"password without input", {"password"}, {}, false, ControlCommand::Status},
      {"password of 9 characters", {"password"}, {"a", "123456789", "123456789"}, false, ControlCommand::Status},
      {"password of 8 characters", {"password"}, {"a", "12345678", "12345678"}, true, ControlCommand::ChangePassword},
      {"port", {"alerts", "--port", "25"}, {}, true, ControlCommand::SetAlerts},
      {"port that is no number", {"alerts", "--port", "abc"}, {}, false, ControlCommand::Status},

      {"move", {"database-path", "/srv", "--move"}, {}, true, ControlCommand::ChangeDatabasePath},
      {"no answer to the question", {"database-path", "/srv"}, {}, false, ControlCommand::Status},
      {"nothing", {}, {}, false, ControlCommand::Status},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ControlRequest request;
    std::string error;
    EXPECT_EQ(control::parseControlArguments(c.arguments, c.input, request, error), c.ok);
    EXPECT_EQ(request.command, c.command);
    EXPECT_EQ(error.empty(), c.ok);
  }
}

}  // namespace
}  // namespace quorix::server

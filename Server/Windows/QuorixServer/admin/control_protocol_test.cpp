// The control channel's requests and replies: round trips and a table of
// malformed bodies.
#include "Server/Windows/QuorixServer/admin/control_protocol.h"

#include <gtest/gtest.h>

namespace quorix::server {
namespace {

using Bytes = std::vector<std::uint8_t>;

ControlRequest request(ControlCommand command) {
  ControlRequest r;
  r.command = command;
  return r;
}

TEST(ControlProtocol, EveryRequestComesBackAsItWasSent) {
  std::vector<ControlRequest> requests;
  for (ControlCommand c : {ControlCommand::Status, ControlCommand::ShowPreferences, ControlCommand::ShowAlerts,
                           ControlCommand::UpdateDatabase, ControlCommand::About, ControlCommand::Exit}) {
    requests.push_back(request(c));
  }
  ControlRequest preferences = request(ControlCommand::SetPreferences);
  preferences.timeSync = false;
  requests.push_back(preferences);
  preferences.timeSync.reset();
  preferences.maxLogText = "12";
  requests.push_back(preferences);
  ControlRequest password = request(ControlCommand::ChangePassword);
  password.current = "tavik";
  password.newPassword = "";
  password.confirmation = "x";
  requests.push_back(password);
  ControlRequest alerts = request(ControlCommand::SetAlerts);
  alerts.alerts.mailOn = true;
  alerts.alerts.sender = "";
  alerts.alerts.port = "587";
  requests.push_back(alerts);
  ControlRequest all = request(ControlCommand::SetAlerts);
  all.alerts = {false, "pc1;pc2", true, "a@example.org", true, "mail.example.org", "s@example.org", "25"};
  requests.push_back(all);
  ControlRequest path = request(ControlCommand::ChangeDatabasePath);
  path.folder = "/srv/data";
  path.move = true;
  requests.push_back(path);

  for (const ControlRequest& sent : requests) {
    SCOPED_TRACE(static_cast<int>(sent.command));
    Bytes body;
    ASSERT_TRUE(encodeControlRequest(sent, body));
    ControlRequest got;
    ASSERT_EQ(decodeControlRequest(body, got), ControlDecode::Ok);
    EXPECT_EQ(got, sent);
  }
  const ControlReply reply{false, {"first", "", std::string(1000, 'x')}};
  Bytes body;
  ASSERT_TRUE(encodeControlReply(reply, body));
  ControlReply got;
  ASSERT_EQ(decodeControlReply(body, got), ControlDecode::Ok);
  EXPECT_EQ(got, reply);
}

TEST(ControlProtocol, MalformedBodiesAreRefusedWithTheirReason) {
  const struct {
    const char* name;
    Bytes body;
    ControlDecode expected;
  } requests[] = {
      {"empty", {}, ControlDecode::ShortInput},
      {"half a code", {0x01}, ControlDecode::ShortInput},
      {"unknown command", {0x63, 0x00}, ControlDecode::UnknownCommand},
      {"command zero", {0x00, 0x00}, ControlDecode::UnknownCommand},
      {"bytes after a bare command", {0x01, 0x00, 0x00}, ControlDecode::TrailingBytes},
      {"password text runs past the end", {0x04, 0x00, 0x05, 0x00, 'a', 'b'}, ControlDecode::ShortInput},
      {"preferences with unknown bits", {0x03, 0x00, 0x04, 0x00, 0x00, 0x00}, ControlDecode::BadValue},
      {"preferences flag of 2", {0x03, 0x00, 0x01, 0x02, 0x00, 0x00}, ControlDecode::BadValue},
      {"alerts with unknown bits", {0x06, 0x00, 0x00, 0x01}, ControlDecode::BadValue},
      {"alerts field missing", {0x06, 0x00, 0x01, 0x00}, ControlDecode::ShortInput},
      {"path without its move flag", {0x08, 0x00, 0x01, 0x00, '/'}, ControlDecode::ShortInput},
      {"path with a move flag of 7", {0x08, 0x00, 0x01, 0x00, '/', 0x07}, ControlDecode::BadValue},
  };
  for (const auto& c : requests) {
    SCOPED_TRACE(c.name);
    ControlRequest out = request(ControlCommand::About);
    EXPECT_EQ(decodeControlRequest(c.body, out), c.expected);
    EXPECT_EQ(out.command, ControlCommand::About);  // untouched
  }
  const struct {
    const char* name;
    Bytes body;
    ControlDecode expected;
  } replies[] = {
      {"empty", {}, ControlDecode::ShortInput},
      {"outcome of 2", {0x02, 0x00, 0x00}, ControlDecode::BadValue},
      {"more lines than allowed", {0x00, 0x01, 0x01}, ControlDecode::OverCap},
      {"a line missing", {0x00, 0x02, 0x00, 0x00, 0x00}, ControlDecode::ShortInput},
      {"a byte too many", {0x00, 0x00, 0x00, 0x00}, ControlDecode::TrailingBytes},
  };
  for (const auto& c : replies) {
    SCOPED_TRACE(c.name);
    ControlReply out{true, {"kept"}};
    EXPECT_EQ(decodeControlReply(c.body, out), c.expected);
    EXPECT_EQ(out.lines, std::vector<std::string>{"kept"});
  }
}

TEST(ControlProtocol, ATextThatDoesNotFitItsLengthIsNotSent) {
  ControlRequest path = request(ControlCommand::ChangeDatabasePath);
  path.folder.assign(0x10000, 'x');
  Bytes body;
  EXPECT_FALSE(encodeControlRequest(path, body));
  ControlReply reply{true, std::vector<std::string>(kMaxControlReplyLines + 1, "x")};
  EXPECT_FALSE(encodeControlReply(reply, body));
}

}  // namespace
}  // namespace quorix::server

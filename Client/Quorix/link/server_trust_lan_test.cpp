// The real Quorix client on the simulated LAN keeps the server it found: a
// stranger PC's state datagrams, polls and time broadcasts are refused and
// logged while the server answers, a SERVERDOWN forged with the server's
// address is refused while the server answers, notes and orders sent
// straight to the client by the stranger are refused, and another machine
// is taken as the server only after the first has gone. The client's time
// sync is off and the forged times are not dates, so nothing here can touch
// the clock.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Client/Quorix/link/client_lan_fixture.h"
#include "Client/Quorix/link/lan_test_server.h"
#include "Client/Quorix/link/server_trust.h"
#include "Client/Quorix/settings/client_log.h"
#include "Client/Quorix/settings/client_settings.h"
#include "Common/byte_codec.h"
#include "Common/note_frame.h"
#include "Common/remote_install.h"
#include "Common/time_layouts.h"
#include "Common/wire_codes.h"
#include "Platform/settings/settings_store.h"
#include "Platform/testing/eventually.h"

namespace quorix::client {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using testing::LanTestServer;

// What a PC may send straight to a client's message socket.
Bytes noteFrom(std::uint16_t code, const std::string& sender) {
  NoteFrame frame;
  frame.noteId = 7;
  frame.envelope.sender = sender;
  frame.envelope.to = "desk1";
  frame.header = Bytes(16, 0);
  const std::string body = "{\\rtf1 Pay the invoice today.}";
  frame.body.assign(body.begin(), body.end());
  ByteWriter w;
  w.writeU16(code);
  // A library note is in its sender's form and ends with the closing word.
  const bool library = code == API_MESSAGE;
  if (!encodeNoteFrame(frame, library ? EnvelopeByteOrder::SenderForm : EnvelopeByteOrder::ServerForm, library, w)) {
    return {};
  }
  return w.take();
}

Bytes lengthPrefixed(std::uint16_t code, const Bytes& payload) {
  ByteWriter w;
  w.writeU16(code);
  w.writeU32(static_cast<std::uint32_t>(payload.size()));
  w.writeBytes(payload.data(), payload.size());
  return w.take();
}

Bytes deliveryReport() {
  DeliveryReport report;
  report.noteId = 7;
  report.failedTo = "desk2;";
  ByteWriter w;
  w.writeU16(MESSAGE_ACK);
  if (!encodeDeliveryReport(report, true, w)) return {};  // with its length
  return w.take();
}

Bytes order() {
  Bytes payload;
  if (!writeRemoteInstallOrder({61, "Update", {}, {"\\\\stranger\\apps\\setup.sh"}}, payload)) return {};
  return lengthPrefixed(COPY_EXECUTE_APP, payload);
}

class ServerTrustOnLan : public testing::ClientLanFixture {
 protected:
  ServerTrustOnLan() : ClientLanFixture({"office-srv", "desk1", "stranger"}) {}

  void SetUp() override {
    ClientLanFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    server_ = std::make_unique<LanTestServer>(*lan_, "office-srv", true);
    stranger_ = std::make_unique<LanTestServer>(*lan_, "stranger", false);
    ASSERT_TRUE(server_->ready());
    ASSERT_TRUE(stranger_->ready());
    desk_ = lan_->pc("desk1").address;
    // Time sync off before the client starts.
    settings::SettingsStore settings;
    settings.open(folderOf("desk1") + "/config/quorix/Quorix.settings");
    ASSERT_EQ(settings.writeDword(kSectionDefault, "TimeSync", 0), settings::SettingsResult::Ok);
    startClient(QUORIX_PROGRAM, "desk1");
    ASSERT_TRUE(server_->pollUntilAnswered(desk_)) << "desk1 never took office-srv as its server";
  }
  void TearDown() override {
    programs_.clear();
    stranger_.reset();
    server_.reset();
    ClientLanFixture::TearDown();
  }

  std::string clientLog() const {
    std::ifstream in(folderOf("desk1") + "/" + kClientLogName);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string refusedLine(const char* what) const {
    return std::string(what) + " from " + lan_->pc("stranger").dotted + " refused: not the server";
  }
  bool logged(const std::string& line, std::chrono::milliseconds timeout = 30s) const {
    return quorix::testing::eventually([&] { return clientLog().find(line) != std::string::npos; }, timeout, 20ms);
  }

  // A time that is not a date (month 13), and a zone block of zeros.
  static Bytes notADate() {
    ByteWriter w;
    writeSystemTime(w, SystemTime{2031, 13, 0, 1, 3, 4, 5, 0});
    return w.take();
  }
  static Bytes zoneBlock() { return Bytes(kTimeZoneInformationSize, 0); }

  std::unique_ptr<LanTestServer> server_;
  std::unique_ptr<LanTestServer> stranger_;
  std::uint32_t desk_ = 0;
};

TEST_F(ServerTrustOnLan, AForgedServerUpIsIgnoredWhileTheServerAnswers) {
  struct Forged {
    std::uint16_t code;
    const char* name;
  };
  const Forged forged[] = {{SERVERUP, "SERVERUP"},         {SERVER_REPLY, "SERVER_REPLY"},
                           {SERVERDOWN, "SERVERDOWN"},     {STATUS_POLL, "STATUS_POLL"},
                           {SYSTEM_INFO, "SYSTEM_INFO"},   {CLIENT_STATUS, "CLIENT_STATUS"}};
  for (const Forged& f : forged) {
    stranger_->sendCode(desk_, f.code);
    EXPECT_TRUE(logged(refusedLine(f.name))) << clientLog();
  }
  // A whole time broadcast from the stranger.
  stranger_->sendCode(desk_, SYS_TIME);
  stranger_->send(desk_, notADate());
  stranger_->send(desk_, zoneBlock());
  EXPECT_TRUE(logged(refusedLine("SYS_TIME"))) << clientLog();

  // The client still answers its server, and never the stranger.
  EXPECT_TRUE(server_->pollUntilAnswered(desk_));
  EXPECT_EQ(stranger_->pollAnswers(), 0);
  std::uint16_t code = 0;
  Bytes payload;
  EXPECT_FALSE(stranger_->next(code, payload, 0ms)) << "the client sent something to the stranger";
}

TEST_F(ServerTrustOnLan, TimeDatagramsCountOnlyFromTheServer) {
  // The stranger slips a time datagram into the server's broadcast. Sent
  // from two PCs, the datagrams may arrive in another order than they were
  // sent, so the broadcast is repeated until the stranger's one fell inside.
  const bool refused = quorix::testing::eventually(
      [&] {
        server_->sendCode(desk_, SYS_TIME);
        stranger_->send(desk_, notADate());
        server_->send(desk_, notADate());
        server_->send(desk_, zoneBlock());
        return logged(refusedLine(kTimeDatagramName), 2s);
      },
      60s, 1ms);
  EXPECT_TRUE(refused) << clientLog();
  EXPECT_TRUE(server_->pollUntilAnswered(desk_));
}

TEST_F(ServerTrustOnLan, AForgedServerDownHandsTheClientToNoStranger) {
  const std::uint32_t server = lan_->pc("office-srv").address;
  ASSERT_TRUE(stranger_->forgeAddress(server));
  // "The server is down", with the server's address as its source; then the
  // stranger's own announcement, time and order.
  stranger_->sendForgedCode(desk_, SERVERDOWN);
  stranger_->sendCode(desk_, SERVERUP);
  stranger_->sendCode(desk_, SYS_TIME);
  stranger_->send(desk_, notADate());
  stranger_->send(desk_, zoneBlock());
  ASSERT_TRUE(stranger_->sendToMessageSocket(desk_, order()));

  EXPECT_TRUE(logged(refusedLine("SERVERUP"))) << clientLog();
  EXPECT_TRUE(logged(refusedLine("SYS_TIME"))) << clientLog();
  EXPECT_TRUE(logged(refusedLine("Remote install order"))) << clientLog();
  // The client asked its server, which answered.
  EXPECT_TRUE(logged("SERVERDOWN from " + lan_->pc("office-srv").dotted + " refused: the server still answers"))
      << clientLog();
  EXPECT_GE(server_->versionQuestions(), 1);
  EXPECT_TRUE(server_->pollUntilAnswered(desk_));
  EXPECT_EQ(stranger_->pollAnswers(), 0);
  std::uint16_t code = 0;
  Bytes payload;
  EXPECT_FALSE(stranger_->next(code, payload, 0ms)) << "the client sent something to the stranger";
}

struct StraightToTheClient {
  const char* name;
  Bytes request;
  const char* refused;
};

class ServerTrustOfMessages : public ServerTrustOnLan, public ::testing::WithParamInterface<StraightToTheClient> {};

TEST_P(ServerTrustOfMessages, FromAnotherPcAreRefused) {
  ASSERT_TRUE(stranger_->sendToMessageSocket(desk_, GetParam().request));
  EXPECT_TRUE(logged(refusedLine(GetParam().refused))) << clientLog();
  EXPECT_TRUE(server_->pollUntilAnswered(desk_));
}

INSTANTIATE_TEST_SUITE_P(
    Requests, ServerTrustOfMessages,
    ::testing::Values(StraightToTheClient{"Note", noteFrom(MESSAGE, "boss"), "Note"},
                      StraightToTheClient{"LibraryNote", noteFrom(API_MESSAGE, "boss"), "Note"},
                      StraightToTheClient{"DeliveryReport", deliveryReport(), "Delivery report"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerTrustOnLan, AnotherServerIsTakenOnlyAfterTheServerWentDown) {
  server_->goDown();
  // The stranger announces itself until the client answers its poll.
  // Repeated: its first SERVERUP may arrive before the server's SERVERDOWN.
  EXPECT_TRUE(stranger_->pollUntilAnswered(desk_, true)) << clientLog();
}

}  // namespace
}  // namespace quorix::client

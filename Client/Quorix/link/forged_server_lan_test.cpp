// The client's link on the simulated LAN, run in this process inside desk1
// with a fake clock and a zone setter that only counts: what a stranger PC
// can make the client do by forging the server's address, and what a server
// that really went leaves behind. The machine's clock and zone are never
// touched.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>

#include "Client/Quorix/link/discovery.h"
#include "Client/Quorix/link/fake_server.h"
#include "Client/Quorix/link/lan_test_server.h"
#include "Client/Quorix/link/message_socket.h"
#include "Client/Quorix/link/note_frame.h"
#include "Client/Quorix/settings/client_log.h"
#include "Common/byte_codec.h"
#include "Common/note_frame.h"
#include "Common/remote_install.h"
#include "Common/time_layouts.h"
#include "Common/wire_codes.h"
#include "Platform/lan/lan_harness.h"
#include "Platform/testing/eventually.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::client {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using testing::LanTestServer;

bool timeSyncOn() { return true; }

class NoInventory : public InventorySource {
 public:
  std::vector<std::uint8_t> collectInventoryBuffer() override { return {}; }
};

class CountingZoneSetter : public TimeZoneSetter {
 public:
  bool setTimeZone(const TimeZoneInformation&) override {
    ++calls;
    return true;
  }
  std::atomic<int> calls{0};
};

// Reads every note frame whole and keeps its sender, as the post office
// does before it files the note.
class SendersOfNotes : public NoteReceiver {
 public:
  bool ReceiveNote(const platform::Socket& socket, std::chrono::milliseconds timeout) override {
    ReceivedNoteFrame frame;
    NoteEnvelope envelope;
    if (receiveNoteFrame(socket, timeout, frame) != NoteFrameResult::Ok ||
        decodeNoteEnvelope(frame.envelope, EnvelopeByteOrder::ServerForm, envelope) != DecodeError::None) {
      return false;
    }
    {
      std::lock_guard lock(mutex_);
      senders_.push_back(envelope.sender);
    }
    changed_.notify_all();
    return true;
  }
  std::vector<std::string> senders() {
    std::lock_guard lock(mutex_);
    return senders_;
  }
  bool waitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 30s, [&] { return senders_.size() >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> senders_;
};

class RecordingSink : public MessageSink {
 public:
  void deliveryReport(Bytes) override { ++reports; }
  void remoteInstall(Bytes) override { ++orders; }
  void backupRequested() override { ++backups; }
  std::atomic<int> reports{0};
  std::atomic<int> orders{0};
  std::atomic<int> backups{0};
};

class ClientLinkOnLan : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = lan::SimulatedLan::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    std::string why;
    lan_ = lan::SimulatedLan::create({"office-srv", "desk1", "stranger", "office-srv2"}, why);
    ASSERT_TRUE(lan_) << why;
    server_ = std::make_unique<LanTestServer>(*lan_, "office-srv", true);
    stranger_ = std::make_unique<LanTestServer>(*lan_, "stranger", false);
    ASSERT_TRUE(server_->ready());
    ASSERT_TRUE(stranger_->ready());
    desk_ = lan_->pc("desk1").address;
    RememberWorkingDirectory(temp_.path());

    DiscoveryConfig config;
    config.retryDelay = 200ms;
    config.serverDownSettle = 300ms;
    discovery_ = std::make_unique<DiscoveryThread>(config, link_, ui_, clock_, inventory_, &zones_);
    discovery_->setTimeSyncSwitch(&timeSyncOn);
    MessageSocketConfig messages;
    messages.receiveTimeout = 5s;
    listener_ = std::make_unique<MessageSocketListener>(messages, sink_, notes_, &link_);
    // Threads started there live in desk1, and so do their sockets.
    lan_->runIn("desk1", [this] {
      listener_->start();
      discovery_->start();
    });
    ASSERT_NE(listener_->boundPort(10s), 0);
    ASSERT_NE(discovery_->boundPort(10s), 0);
    ASSERT_TRUE(server_->pollUntilAnswered(desk_)) << "desk1 never took office-srv as its server";
  }
  void TearDown() override {
    if (discovery_) discovery_->stop();
    if (listener_) listener_->stop();
    stranger_.reset();
    server_.reset();
    lan_.reset();
    RememberWorkingDirectory("");
  }

  std::string clientLog() const {
    std::ifstream in(temp_.path() + "/" + kClientLogName);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool logged(const std::string& line) const {
    return quorix::testing::eventually([&] { return clientLog().find(line) != std::string::npos; }, 30s, 20ms);
  }
  std::string refused(const char* what, const char* pc, const char* why = kNotTheServer) const {
    return std::string(what) + " from " + lan_->pc(pc).dotted + " refused: " + why;
  }

  static Bytes timeOf(const SystemTime& time) {
    ByteWriter w;
    writeSystemTime(w, time);
    return w.take();
  }
  // A zone one hour west of the client's.
  static Bytes otherZone() {
    TimeZoneInformation zone;
    zone.bias = 60;
    ByteWriter w;
    writeTimeZoneInformation(w, zone);
    return w.take();
  }
  static void sendTime(LanTestServer& from, std::uint32_t desk, const SystemTime& time) {
    from.sendCode(desk, SYS_TIME);
    from.send(desk, timeOf(time));
    from.send(desk, otherZone());
  }
  static Bytes noteFrom(const std::string& sender) {
    NoteFrame frame;
    frame.noteId = 7;
    frame.envelope.sender = sender;
    frame.envelope.to = "desk1";
    frame.header = Bytes(16, 0);
    frame.body = {'{', '}'};
    ByteWriter w;
    w.writeU16(MESSAGE);
    EXPECT_TRUE(encodeNoteFrame(frame, EnvelopeByteOrder::ServerForm, false, w));
    return w.take();
  }
  static Bytes deliveryReport() {
    ByteWriter w;
    w.writeU16(MESSAGE_ACK);
    EXPECT_TRUE(encodeDeliveryReport({7, "desk2;", "", ""}, true, w));
    return w.take();
  }
  static Bytes order() {
    Bytes payload;
    EXPECT_TRUE(writeRemoteInstallOrder({61, "Update", {}, {"\\\\stranger\\apps\\setup.sh"}}, payload));
    ByteWriter w;
    w.writeU16(COPY_EXECUTE_APP);
    w.writeU32(static_cast<std::uint32_t>(payload.size()));
    w.writeBytes(payload.data(), payload.size());
    return w.take();
  }

  quorix::testing::TempFolder temp_;
  std::unique_ptr<lan::SimulatedLan> lan_;
  std::unique_ptr<LanTestServer> server_;
  std::unique_ptr<LanTestServer> stranger_;
  std::uint32_t desk_ = 0;
  testing::RecordingUi ui_;
  ServerLink link_{ui_};
  // 2023-11-14 22:13:20 UTC, one hour east of UTC.
  platform::FakeClock clock_{1'700'000'000, 3600, TimeZoneInformation{}};
  CountingZoneSetter zones_;
  NoInventory inventory_;
  RecordingSink sink_;
  SendersOfNotes notes_;
  std::unique_ptr<DiscoveryThread> discovery_;
  std::unique_ptr<MessageSocketListener> listener_;
};

TEST_F(ClientLinkOnLan, AForgedServerDownLeavesTheClientWithItsServer) {
  ASSERT_TRUE(stranger_->forgeAddress(lan_->pc("office-srv").address));
  stranger_->sendForgedCode(desk_, SERVERDOWN);
  // The stranger's own announcement, time, order and note.
  stranger_->sendCode(desk_, SERVERUP);
  sendTime(*stranger_, desk_, SystemTime{2031, 1, 3, 2, 3, 4, 5, 0});
  ASSERT_TRUE(stranger_->sendToMessageSocket(desk_, order()));
  ASSERT_TRUE(stranger_->sendToMessageSocket(desk_, noteFrom("boss")));

  EXPECT_TRUE(logged(refused("SERVERDOWN", "office-srv", kServerStillAnswers))) << clientLog();
  EXPECT_TRUE(logged(refused("SERVERUP", "stranger"))) << clientLog();
  EXPECT_TRUE(logged(refused("SYS_TIME", "stranger"))) << clientLog();
  EXPECT_TRUE(logged(refused("Remote install order", "stranger"))) << clientLog();
  EXPECT_TRUE(logged(refused("Note", "stranger"))) << clientLog();
  EXPECT_TRUE(server_->pollUntilAnswered(desk_));

  EXPECT_EQ(link_.serverAddress(), lan_->pc("office-srv").address);
  EXPECT_TRUE(link_.connected());
  EXPECT_EQ(ui_.tooltip(), "Quorix : Connected to " + lan_->pc("office-srv").dotted);
  EXPECT_FALSE(clock_.lastSetTime().has_value());
  EXPECT_EQ(zones_.calls.load(), 0);
  EXPECT_EQ(sink_.orders.load(), 0);
  EXPECT_TRUE(notes_.senders().empty());
  EXPECT_EQ(stranger_->pollAnswers(), 0);
  std::uint16_t code = 0;
  Bytes payload;
  EXPECT_FALSE(stranger_->next(code, payload, 0ms)) << "the client sent something to the stranger";
}

TEST_F(ClientLinkOnLan, AServerThatWentIsGivenUpAndTheNextOnesTimeIsTaken) {
  server_->goDown();
  ASSERT_TRUE(ui_.waitForIcon(kIconDetecting, 30s)) << clientLog();
  EXPECT_FALSE(link_.connected());

  // A new server announces itself and is taken; it answers at its address,
  // so its time is followed.
  LanTestServer next(*lan_, "office-srv2", true);
  ASSERT_TRUE(next.ready());
  ASSERT_TRUE(next.pollUntilAnswered(desk_, true)) << clientLog();
  EXPECT_EQ(link_.serverAddress(), lan_->pc("office-srv2").address);
  const SystemTime time{2031, 1, 3, 2, 3, 4, 5, 0};
  sendTime(next, desk_, time);
  ASSERT_TRUE(ui_.waitForIcon(kIconSynchronised, 30s)) << clientLog();
  ASSERT_TRUE(clock_.lastSetTime().has_value());
  EXPECT_EQ(*clock_.lastSetTime(), time);
  EXPECT_EQ(zones_.calls.load(), 1);
  EXPECT_GE(next.versionQuestions(), 1);
}

TEST_F(ClientLinkOnLan, NotesAndReportsCountOnlyFromTheServer) {
  ASSERT_TRUE(stranger_->sendToMessageSocket(desk_, noteFrom("boss")));
  ASSERT_TRUE(stranger_->sendToMessageSocket(desk_, deliveryReport()));
  EXPECT_TRUE(logged(refused("Note", "stranger"))) << clientLog();
  EXPECT_TRUE(logged(refused("Delivery report", "stranger"))) << clientLog();

  ASSERT_TRUE(server_->sendToMessageSocket(desk_, noteFrom("desk2")));
  ASSERT_TRUE(server_->sendToMessageSocket(desk_, deliveryReport()));
  ASSERT_TRUE(notes_.waitFor(1));
  EXPECT_TRUE(quorix::testing::eventually([&] { return sink_.reports.load() == 1; }, 30s));
  EXPECT_EQ(notes_.senders(), (std::vector<std::string>{"desk2"}));
}

}  // namespace
}  // namespace quorix::client

// A busy server is not given up. The real QuorixServer on the simulated LAN
// has every request worker held by a stranger PC (replies it never reads),
// and the stranger then forges the server's SERVERDOWN and offers itself:
// its announcements, time, remote install order, note and inventory poll,
// again and again for longer than the client's check takes. The client, the
// real Quorix program or its link in this process with a fake clock, keeps
// its server: nothing of the stranger's runs or is filed, nothing is sent
// to the stranger, and the clock and zone stay as they were.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "Client/Quorix/link/client_lan_fixture.h"
#include "Client/Quorix/link/discovery.h"
#include "Client/Quorix/link/fake_server.h"
#include "Client/Quorix/link/lan_test_server.h"
#include "Client/Quorix/link/message_socket.h"
#include "Client/Quorix/link/note_frame.h"
#include "Client/Quorix/link/server_trust.h"
#include "Client/Quorix/settings/client_log.h"
#include "Client/Quorix/settings/client_log_repeats.h"
#include "Client/Quorix/settings/client_settings.h"
#include "Common/byte_codec.h"
#include "Common/note_frame.h"
#include "Common/remote_install.h"
#include "Common/time_layouts.h"
#include "Common/wire_codes.h"
#include "Platform/settings/settings_store.h"
#include "Platform/network/datagram.h"
#include "Platform/network/tcp_stream.h"
#include "Platform/testing/descriptor_limit.h"
#include "Platform/testing/eventually.h"
#include "Platform/testing/temp_folder.h"
#include "Server/Windows/QuorixServer/testing/busy_workers.h"
#include "Server/Windows/QuorixServer/testing/status_reply.h"

namespace quorix::client {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using testing::LanTestServer;

constexpr const char* kServerPc = "office-srv";
constexpr const char* kDesk = "desk1";
constexpr const char* kStranger = "stranger";
constexpr const char* kCrowd = "crowd";  // where the workers are held from
constexpr rlim_t kDescriptorsNeeded = 8192;
// Rounds of the stranger's offer, a second or so apart: longer than the
// client's check after a SERVERDOWN takes.
constexpr int kOfferRounds = 20;
// Orders and notes offered, in every other round: each refusal of them is
// then a line of its own in the client's log, which writes up to that many
// lines of one kind a minute in full and counts the rest.
constexpr int kMessagesOffered = static_cast<int>(CountedClientLog::kLinesWrittenInFull);
static_assert(kOfferRounds % kMessagesOffered == 0);

Bytes noteFromStranger() {
  NoteFrame frame;
  frame.noteId = 7;
  frame.envelope.sender = "boss";
  frame.envelope.to = kDesk;
  frame.header = Bytes(16, 0);
  const std::string body = "{\\rtf1 Pay the invoice today.}";
  frame.body.assign(body.begin(), body.end());
  ByteWriter w;
  w.writeU16(MESSAGE);
  EXPECT_TRUE(encodeNoteFrame(frame, EnvelopeByteOrder::ServerForm, false, w));
  return w.take();
}

Bytes orderFromStranger() {
  Bytes payload;
  EXPECT_TRUE(writeRemoteInstallOrder({61, "Update", {}, {"\\\\stranger\\apps\\setup.sh"}}, payload));
  ByteWriter w;
  w.writeU16(COPY_EXECUTE_APP);
  w.writeU32(static_cast<std::uint32_t>(payload.size()));
  w.writeBytes(payload.data(), payload.size());
  return w.take();
}

Bytes timeOf(const SystemTime& time) {
  ByteWriter w;
  writeSystemTime(w, time);
  return w.take();
}

// A zone one hour west of the client's.
Bytes otherZone() {
  TimeZoneInformation zone;
  zone.bias = 60;
  ByteWriter w;
  writeTimeZoneInformation(w, zone);
  return w.take();
}

class BusyServerOnLan : public testing::ClientLanFixture {
 protected:
  BusyServerOnLan() : ClientLanFixture({kServerPc, kDesk, kStranger, kCrowd}) {}

  void SetUp() override {
    ClientLanFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The stranger's connections are descriptors of this test, and so are
    // the server's, started from it.
    if (std::string why = quorix::testing::allowDescriptors(kDescriptorsNeeded); !why.empty()) GTEST_SKIP() << why;
    // The stranger may hold more connections than the server has workers,
    // and the server broadcasts no time of its own.
    const std::string folder = folderOf(kServerPc);
    std::filesystem::create_directories(folder + "/sys");
    std::filesystem::create_directories(folder + "/data/quorixdb");
    std::ofstream(folder + "/sys/qxserver.conf")
        << "LogPath=c:\\quorixdb\\log\n\nDatabasePath=c:\\quorixdb\\db\\\n\nQuorixdatabasePath=c:\\quorixdb\n\n"
           "MaxConnectionsPerAddress=4096\n";
    std::ofstream(folder + "/data/quorixdb/preferences", std::ios::binary) << std::string("\0\0\0\0\x02\0\0\0", 8);
    startServer(kServerPc);
    desk_ = lan_->pc(kDesk).address;
  }

  // Once the client has taken its server: the stranger appears, able to
  // answer a search and to forge the server's address, and every request
  // worker of the server is held.
  void strangerArrivesAndTheServerIsBusy() {
    stranger_ = std::make_unique<LanTestServer>(*lan_, kStranger, true);
    ASSERT_TRUE(stranger_->ready());
    ASSERT_TRUE(stranger_->forgeAddress(lan_->pc(kServerPc).address));
    holdEveryWorker();
  }

  void TearDown() override {
    busy_.reset();
    programs_.clear();
    stranger_.reset();
    ClientLanFixture::TearDown();
  }

  // The crowd's PC in the server's list of machines: it announces itself
  // until the list names it. The server lists a PC in its own time after it
  // has answered the PC's search, and files an inventory only under the
  // name of a PC it lists.
  bool crowdListed() {
    const std::uint32_t server = lan_->pc(kServerPc).address;
    const auto announce = [&] {
      platform::Socket port;
      if (!platform::openDatagramSocket({platform::kAnyAddress, kClientUdpPort}, true, port).ok()) return;
      std::uint8_t code[2];
      storeU16(code, CLI_FINDSERVER);
      (void)platform::sendDatagram(port, {server, kServerUdpPort}, code);
    };
    const auto listed = [&] {
      std::uint8_t request[2];
      storeU16(request, MACHINE_STATUS);
      const Bytes reply = server::testing::exchangeWithServer(*lan_, kServerPc, kCrowd, {request, request + 2});
      std::map<std::string, server::testing::StatusEntry> entries;
      return server::testing::decodeStatusReply(reply, entries) && entries.count(kCrowd) != 0;
    };
    return quorix::testing::eventually(
        [&] {
          lan_->runIn(kCrowd, announce);
          return listed();
        },
        60s, 1s);
  }

  // Holds every request worker of the server.
  void holdEveryWorker() {
    ASSERT_TRUE(crowdListed()) << "the server did not list " << kCrowd;
    busy_ = std::make_unique<server::testing::BusyWorkers>(*lan_, kServerPc, kCrowd);
    std::string why;
    ASSERT_TRUE(busy_->start(why)) << why;
    const pid_t server = programs_.front()->pid();
    ASSERT_TRUE(quorix::testing::eventually([&] { return threadsOf(server) >= 1024; }, 30s))
        << threadsOf(server) << " threads";
  }

  static long threadsOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("Threads:", 0) == 0) return std::strtol(line.c_str() + 8, nullptr, 10);
    }
    return -1;
  }

  // The forged SERVERDOWN, then the stranger's offer, round after round.
  void strangerOffersItself(const SystemTime& time) {
    stranger_->sendForgedCode(desk_, SERVERDOWN);
    for (int round = 0; round < kOfferRounds; ++round) {
      stranger_->sendCode(desk_, SERVERUP);
      stranger_->sendCode(desk_, SYS_TIME);
      stranger_->send(desk_, timeOf(time));
      stranger_->send(desk_, otherZone());
      stranger_->sendCode(desk_, SYSTEM_INFO);
      stranger_->sendCode(desk_, STATUS_POLL);
      if (round % (kOfferRounds / kMessagesOffered) == 0) {
        ++ordersSent_;
        EXPECT_TRUE(stranger_->sendToMessageSocket(desk_, orderFromStranger()));
        ++notesSent_;
        EXPECT_TRUE(stranger_->sendToMessageSocket(desk_, noteFromStranger()));
      }
      // The rounds are spaced by the stranger's own questions: a datagram
      // it waits for that never comes.
      std::uint16_t code = 0;
      Bytes payload;
      if (stranger_->next(code, payload, 1s)) ++sentToStranger_;
    }
  }

  std::string refused(const char* what, const char* pc, const char* why = kNotTheServer) const {
    return std::string(what) + " from " + lan_->pc(pc).dotted + " refused: " + why;
  }

  std::unique_ptr<LanTestServer> stranger_;
  std::unique_ptr<server::testing::BusyWorkers> busy_;
  std::uint32_t desk_ = 0;
  int ordersSent_ = 0;
  int notesSent_ = 0;
  int sentToStranger_ = 0;
};

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST_F(BusyServerOnLan, TheClientProgramKeepsItsBusyServerAndTakesNothingFromTheStranger) {
  // Time sync off: the program sets the machine's own clock, which a test
  // never touches. The stranger's time is no date either.
  settings::SettingsStore settings;
  settings.open(folderOf(kDesk) + "/config/quorix/Quorix.settings");
  ASSERT_EQ(settings.writeDword(kSectionDefault, "TimeSync", 0), settings::SettingsResult::Ok);
  startClient(QUORIX_PROGRAM, kDesk);
  const auto clientLog = [&] {
    std::ifstream in(folderOf(kDesk) + "/" + kClientLogName);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  // The client found the server and answered its poll with its inventory.
  ASSERT_TRUE(quorix::testing::eventually(
      [&] { return std::filesystem::exists(folderOf(kServerPc) + "/data/quorixdb/db/" + kDesk); }, 60s))
      << "desk1 never took office-srv as its server";

  strangerArrivesAndTheServerIsBusy();
  if (HasFatalFailure()) return;
  strangerOffersItself(SystemTime{2031, 13, 0, 1, 3, 4, 5, 0});
  const auto logged = [&](const std::string& line) {
    return quorix::testing::eventually([&] { return clientLog().find(line) != std::string::npos; }, 30s, 20ms);
  };
  EXPECT_TRUE(logged(refused("SERVERDOWN", kServerPc, kServerStillAnswers))) << clientLog();
  // Every order and every note, to the last, refused.
  EXPECT_TRUE(quorix::testing::eventually([&] {
    const std::string log = clientLog();
    return occurrences(log, refused("Remote install order", kStranger)) == static_cast<std::size_t>(ordersSent_) &&
           occurrences(log, refused("Note", kStranger)) == static_cast<std::size_t>(notesSent_);
  }, 30s)) << clientLog();
  for (const char* datagram : {"SERVERUP", "SYS_TIME", "SYSTEM_INFO", "STATUS_POLL"}) {
    EXPECT_TRUE(logged(refused(datagram, kStranger))) << datagram;
  }
  EXPECT_EQ(sentToStranger_, 0) << "the client sent the stranger its inventory or another answer";
  EXPECT_EQ(stranger_->pollAnswers(), 0);
  // The server is never refused as "not the server".
  EXPECT_EQ(clientLog().find(refused("SERVERUP", kServerPc)), std::string::npos) << clientLog();
}

// The link in this process, with a fake clock and a zone setter that only
// counts, and time sync on: the stranger's valid time is never applied.
class RecordingSinkOnLan : public MessageSink {
 public:
  void deliveryReport(Bytes) override {}
  void remoteInstall(Bytes) override { ++orders; }
  void backupRequested() override {}
  std::atomic<int> orders{0};
};

class NotesOnLan : public NoteReceiver {
 public:
  bool ReceiveNote(const platform::Socket& socket, std::chrono::milliseconds timeout) override {
    ReceivedNoteFrame frame;
    if (receiveNoteFrame(socket, timeout, frame) != NoteFrameResult::Ok) return false;
    ++filed;
    return true;
  }
  std::atomic<int> filed{0};
};

class ZonesOnLan : public TimeZoneSetter {
 public:
  bool setTimeZone(const TimeZoneInformation&) override {
    ++calls;
    return true;
  }
  std::atomic<int> calls{0};
};

class InventoryOnLan : public InventorySource {
 public:
  std::vector<std::uint8_t> collectInventoryBuffer() override { return {}; }
};

bool timeSyncOnLan() { return true; }

TEST_F(BusyServerOnLan, TheLinkKeepsItsBusyServerAndItsClockAndZone) {
  quorix::testing::TempFolder temp;
  RememberWorkingDirectory(temp.path());
  testing::RecordingUi ui;
  ServerLink link(ui);
  // 2023-11-14 22:13:20 UTC, one hour east of UTC.
  platform::FakeClock clock(1'700'000'000, 3600, TimeZoneInformation{});
  ZonesOnLan zones;
  InventoryOnLan inventory;
  RecordingSinkOnLan sink;
  NotesOnLan notes;
  DiscoveryThread discovery(DiscoveryConfig{}, link, ui, clock, inventory, &zones);
  discovery.setTimeSyncSwitch(&timeSyncOnLan);
  MessageSocketConfig messages;
  messages.receiveTimeout = 5s;
  MessageSocketListener listener(messages, sink, notes, &link);
  lan_->runIn(kDesk, [&] {
    listener.start();
    discovery.start();
  });
  const std::uint32_t server = lan_->pc(kServerPc).address;
  ASSERT_TRUE(quorix::testing::eventually([&] { return link.serverAddress() == server && link.connected(); }, 60s));

  strangerArrivesAndTheServerIsBusy();
  if (HasFatalFailure()) return;
  strangerOffersItself(SystemTime{2031, 1, 3, 2, 3, 4, 5, 0});
  const auto clientLog = [&] {
    std::ifstream in(temp.path() + "/" + kClientLogName);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  EXPECT_TRUE(quorix::testing::eventually(
      [&] { return clientLog().find(refused("SERVERDOWN", kServerPc, kServerStillAnswers)) != std::string::npos; },
      30s))
      << clientLog();
  EXPECT_EQ(link.serverAddress(), server);
  EXPECT_TRUE(link.connected());
  EXPECT_EQ(ui.tooltip(), "Quorix : Connected to " + lan_->pc(kServerPc).dotted);
  EXPECT_FALSE(clock.lastSetTime().has_value());
  EXPECT_EQ(zones.calls.load(), 0);
  EXPECT_EQ(sink.orders.load(), 0);
  EXPECT_EQ(notes.filed.load(), 0);
  EXPECT_EQ(sentToStranger_, 0);
  EXPECT_EQ(stranger_->pollAnswers(), 0);
  discovery.stop();
  listener.stop();
  RememberWorkingDirectory("");
}

}  // namespace
}  // namespace quorix::client

// The relay end to end: the real QuorixServer in one PC of a simulated LAN,
// test clients in the others that speak the protocol on the real ports
// (6503 for datagrams, 6504 for their message sockets), exchanging real
// notes, inventories and machine records.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/socket.h>
#include <thread>

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/compound/compound.h"
#include "Platform/network/datagram.h"
#include "Platform/lan/lan_harness.h"
#include "Platform/network/tcp_stream.h"
#include "Platform/network/wake_signal.h"
#include "Server/Windows/QuorixQuery/testing/machine_fixture.h"
#include "Server/Windows/QuorixServer/relay/store_streams.h"
#include "Server/Windows/QuorixServer/testing/server_test_support.h"
#include "Server/Windows/QuorixServer/testing/lan_peers.h"
#include "Server/Windows/QuorixServer/testing/lan_server.h"
#include "Server/Windows/QuorixServer/testing/relay_fixture.h"
#include "Server/Windows/QuorixServer/testing/status_reply.h"
#include "Server/Windows/QuorixServer/relay/unsent_records.h"

namespace quorix::server {
namespace {

using namespace std::chrono_literals;
using platform::Socket;
using testing::Bytes;
using testing::DeliveredNote;
using testing::MessageSocket;

using testing::kLanServerPc;

class RelayOnLan : public ::testing::Test, protected testing::LanPeers {
 protected:
  void SetUp() override {
    if (std::string why = testing::whyLanTestCannotRun(); !why.empty()) GTEST_SKIP() << why;
    std::string why;
    ASSERT_TRUE(buildLan({kLanServerPc, "pc1", "pc2", "pc3"}, {"pc1", "pc2", "pc3"}, why)) << why;
  }

  void TearDown() override { tearDownPeers(); }

  std::string serverFolder() const { return testing::serverDatabaseFolder(*lan_); }

  void startServer() {
    std::string why;
    server_ = testing::startLanServer(*lan_, kLanServerPc, why);
    ASSERT_TRUE(server_) << why;
    ASSERT_TRUE(receive("pc1", SERVERUP, 20s)) << "no SERVERUP from the starting server";
  }

  void stopServer(int signal = SIGTERM) {
    server_->sendSignal(signal);
    int status = -1;
    ASSERT_TRUE(server_->waitForExit(10s, status));
    server_.reset();
  }

  // The PC's client ends: its message socket closes (and its port is free).
  void stopClient(const std::string& pc) {
    clients_.at(pc)->stop();
    clients_.erase(pc);
  }

  // CLI_FINDSERVER broadcast from the PC's port 6503, answered by SERVER_REPLY.
  void announce(const std::string& pc) { ASSERT_TRUE(announceToAll(pc)) << pc; }

  // The notes and reports a PC's message socket received, sorted by kind.
  struct Inbox {
    std::vector<DeliveredNote> notes;
    std::vector<DeliveryReport> reports;
  };
  Inbox inboxOf(const std::string& pc) {
    Inbox inbox;
    for (const Bytes& bytes : clients_.at(pc)->received()) {
      DeliveredNote note;
      DeliveryReport report;
      if (testing::decodeDeliveredNote(bytes, note)) {
        inbox.notes.push_back(note);
      } else if (testing::decodeAck(bytes, report)) {
        inbox.reports.push_back(report);
      } else {
        ADD_FAILURE() << pc << " received " << bytes.size() << " bytes that are neither a note nor a report";
      }
    }
    return inbox;
  }

  std::vector<std::string> bodyFiles() const { return testing::bodyFileNames(unsentFolder()); }

  // True once the store holds no note and no body: the bodies go only once
  // the store without their notes has replaced the old one, so the store is
  // opened only then. (The store opens for one user at a time: a test that
  // opened it while the server was replacing it would make the server's
  // update fail.)
  bool storeEmptied() const { return bodyFiles().empty() && storedStreams() == 0; }

  // The stream count of the undelivered-note store, -1 when it cannot be opened.
  int storedStreams() const {
    compound::Storage store;
    if (compound::openFile(unsentFolder() + "/UnSentMsg", compound::Access::read, store) != compound::Result::ok) {
      return -1;
    }
    std::vector<compound::ElementInfo> elements;
    if (store.enumerate(elements) != compound::Result::ok) return -1;
    return static_cast<int>(elements.size());
  }

};

TEST_F(RelayOnLan, NotesReachRunningPcsAndWaitForTheOthers) {
  startServer();
  MessageSocket& pc1 = startClient("pc1");
  MessageSocket& pc2 = startClient("pc2");
  announce("pc1");
  announce("pc2");

  // pc3 is off. Notes of every body size cross the piece boundary.
  const std::size_t sizes[] = {0, 65'535, 65'536, 200'000};
  std::vector<NoteFrame> sent;
  for (std::size_t i = 0; i < std::size(sizes); ++i) {
    sent.push_back(testing::makeNote(static_cast<std::uint32_t>(100 + i), "pc1", "pc2;pc3",
                                     testing::patternBytes(sizes[i], static_cast<unsigned>(i)), kClientNoteVersion,
                                     "", ""));
    EXPECT_EQ(exchange("pc1", testing::senderBytes(MESSAGE, sent.back())), Bytes{});
  }
  ASSERT_TRUE(pc2.waitForConnections(sent.size(), 30s));
  ASSERT_TRUE(pc1.waitForConnections(sent.size(), 30s));
  const Inbox pc2Inbox = inboxOf("pc2");
  ASSERT_EQ(pc2Inbox.notes.size(), sent.size());
  std::map<std::uint32_t, std::uint32_t> receiveTimes;
  for (std::size_t i = 0; i < sent.size(); ++i) {
    SCOPED_TRACE(sizes[i]);
    const DeliveredNote& note = pc2Inbox.notes[i];
    EXPECT_EQ(note.noteId, sent[i].noteId);
    EXPECT_EQ(note.envelope.sender, "pc1");
    EXPECT_EQ(note.envelope.to, "pc2;pc3");
    EXPECT_EQ(note.header, sent[i].header);
    EXPECT_EQ(note.body, sent[i].body);
    receiveTimes[note.noteId] = note.envelope.firstWord;
  }
  const Inbox pc1Inbox = inboxOf("pc1");
  ASSERT_EQ(pc1Inbox.reports.size(), sent.size());
  for (const DeliveryReport& report : pc1Inbox.reports) {
    EXPECT_EQ(report.failedTo, "pc3;");
    EXPECT_EQ(report.failedCc, "");
  }
  EXPECT_EQ(storedStreams(), 4);
  EXPECT_EQ(bodyFiles().size(), 4u);
  if (std::filesystem::exists("/usr/bin/gsf")) {
    // An independent reader of the format sees the same four streams.
    const std::string command = "/usr/bin/gsf list '" + unsentFolder() + "/UnSentMsg' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string listing;
    for (int c; (c = std::fgetc(pipe)) != EOF;) listing += static_cast<char>(c);
    EXPECT_EQ(::pclose(pipe), 0) << listing;
    std::size_t lines = 0;
    for (char c : listing) lines += c == '\n';
    EXPECT_GE(lines, 4u) << listing;
  }

  // pc3 starts and announces itself: every stored note arrives as it was
  // received, with its first receive time, and pc1 gets a receipt for each.
  MessageSocket& pc3 = startClient("pc3");
  announce("pc3");
  ASSERT_TRUE(pc3.waitForConnections(sent.size(), 30s));
  Inbox pc3Inbox = inboxOf("pc3");
  ASSERT_EQ(pc3Inbox.notes.size(), sent.size());
  std::sort(pc3Inbox.notes.begin(), pc3Inbox.notes.end(),
            [](const DeliveredNote& a, const DeliveredNote& b) { return a.noteId < b.noteId; });
  for (std::size_t i = 0; i < sent.size(); ++i) {
    SCOPED_TRACE(sizes[i]);
    const DeliveredNote& note = pc3Inbox.notes[i];
    EXPECT_EQ(note.noteId, sent[i].noteId);
    EXPECT_EQ(note.envelope.to, "pc2;pc3");
    EXPECT_EQ(note.envelope.firstWord, receiveTimes[note.noteId]);
    EXPECT_EQ(note.header, sent[i].header);
    EXPECT_EQ(note.body, sent[i].body);
  }
  ASSERT_TRUE(pc1.waitForConnections(2 * sent.size(), 30s));
  const Inbox receipts = inboxOf("pc1");
  ASSERT_EQ(receipts.notes.size(), sent.size());
  for (const DeliveredNote& receipt : receipts.notes) {
    EXPECT_EQ(receipt.envelope.version, kLibraryNoteVersion);
    EXPECT_EQ(receipt.envelope.sender, kLanServerPc);
    EXPECT_EQ(receipt.envelope.to, "Pc1");
    const std::string body(receipt.body.begin(), receipt.body.end());
    EXPECT_NE(body.find("Hello Pc1,"), std::string::npos) << body;
    EXPECT_NE(body.find("has been sent to \\b Pc3\\b0"), std::string::npos) << body;
  }
  // The store keeps nothing: no streams, no body files.
  EXPECT_TRUE(eventually([&] { return storeEmptied(); })) << storedStreams();
  EXPECT_FALSE(std::filesystem::exists(unsentFolder() + "/temp_UnSentMsg"));
  EXPECT_TRUE(server_->running());
}

// A note of 8 MB to a PC that takes the connection and never reads it; the
// server ends seconds later (SIGTERM, or kill -9) while the delivery
// hangs. After the restart the PC announces itself (or, running on, answers
// the starting server's CLIENT_STATUS) and gets the whole note, and its
// sender a receipt.
TEST_F(RelayOnLan, ANoteBeingDeliveredWhenTheServerEndsArrivesAfterTheRestart) {
  const struct {
    int signal;
    bool announces;  // false: it answers CLIENT_STATUS
  } cases[] = {{SIGTERM, true}, {SIGKILL, false}};
  for (const auto& [signal, announces] : cases) {
    SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGKILL");
    startServer();
    MessageSocket& pc1 = startClient("pc1");
    MessageSocket& pc2 = startClient("pc2");
    announce("pc1");
    announce("pc2");
    pc2.hold();
    const NoteFrame note = testing::makeNote(signal, "pc1", "pc2", testing::patternBytes(8u << 20, 8));
    // Sent whole; the server keeps the connection while it delivers.
    const std::uint32_t server = lan_->pc(kLanServerPc).address;
    Socket sender = lan_->runIn("pc1", [server] {
      Socket socket;
      (void)platform::connectTcp({server, kServerTcpPort}, 3000ms, socket);
      return socket;
    });
    ASSERT_TRUE(sender.valid());
    const Bytes request = testing::senderBytes(MESSAGE, note);
    ASSERT_TRUE(platform::sendAll(sender, request.data(), request.size(), 20'000ms).ok());
    ASSERT_TRUE(pc2.waitForAccepted(1, 20s)) << "the server never started the delivery";
    // The server is sending; it ends a while later.
    EXPECT_FALSE(pc2.waitForConnections(1, testing::quickOrFullScale(500ms, 2000ms)));
    stopServer(signal);
    sender.close();
    stopClient("pc2");

    startServer();
    MessageSocket& pc2Again = startClient("pc2");
    if (announces) {
      announce("pc2");
    } else {
      EXPECT_EQ(exchange("pc2", codeBytes(CLIENT_STATUS)), Bytes{});
    }
    ASSERT_TRUE(pc2Again.waitForConnections(1, 60s)) << "the note never came";
    const Inbox inbox = inboxOf("pc2");
    ASSERT_EQ(inbox.notes.size(), 1u);
    EXPECT_EQ(inbox.notes[0].noteId, static_cast<std::uint32_t>(signal));
    EXPECT_EQ(inbox.notes[0].body, note.body);
    // Its sender learns of the late delivery.
    EXPECT_TRUE(eventually([&] {
      for (const Bytes& bytes : pc1.received()) {
        DeliveredNote receipt;
        if (testing::decodeDeliveredNote(bytes, receipt) &&
            std::string(receipt.body.begin(), receipt.body.end()).find("has been sent to \\b Pc2\\b0") !=
                std::string::npos) {
          return true;
        }
      }
      return false;
    }, 30s));
    EXPECT_TRUE(eventually([&] { return storeEmptied(); }, 30s))
        << storedStreams() << " notes and " << bodyFiles().size() << " bodies left; error.log:\n"
        << log("error.log") << "msg.log:\n" << log("msg.log");
    stopServer();
    stopClient("pc1");
    stopClient("pc2");
  }
}

TEST_F(RelayOnLan, MachineRecordsListsAndStatus) {
  startServer();
  startClient("pc2");
  announce("pc2");
  query::testing::TestMachine testMachine;
  testMachine.computerName = "PC2";
  testMachine.windowsName = "Windows XP";
  testMachine.ipAddress = lan_->pc("pc2").dotted;
  const Bytes inventory = query::testing::BuildInventoryBuffer(testMachine);
  Bytes upload = codeBytes(SYSTEM_INFO);
  upload.insert(upload.end(), inventory.begin(), inventory.end());
  EXPECT_EQ(exchange("pc2", upload), Bytes{});
  const std::string record = serverFolder() + "/db/pc2";
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(record); }));

  const auto machineInfo = [&](const std::string& name) {
    ByteWriter request;
    request.writeU16(MACHINE_INFO);
    EXPECT_TRUE(request.writeString16(name));
    return exchange("pc1", request.bytes());
  };
  Bytes stored = codeBytes(MACHINE_INFO);
  stored.insert(stored.end(), inventory.begin(), inventory.end());
  const Bytes empty = {0x08, 0x20, 0x00, 0x00};
  EXPECT_EQ(machineInfo("pc2"), stored);
  EXPECT_EQ(machineInfo("nobody"), empty);
  EXPECT_EQ(machineInfo("../db/pc2"), empty);
  EXPECT_EQ(machineInfo(".."), empty);
  // The database folder holds the record and the record writer's hidden
  // staging folder, left empty, and nothing else.
  const std::vector<std::string> names = testing::folderEntries(serverFolder() + "/db");
  EXPECT_EQ(names, (std::vector<std::string>{".staging", "pc2"}));
  EXPECT_TRUE(testing::folderEntries(serverFolder() + "/db/.staging").empty());

  // Discovery lists every PC of the LAN from the server's hosts file.
  ByteWriter everyPc;
  everyPc.writeU16(GET_SYS_LIST);
  everyPc.writeString32("pc1;pc2;pc3;qxsrv;");
  EXPECT_TRUE(eventually([&] { return exchange("pc1", codeBytes(GET_SYS_LIST)) == everyPc.bytes(); }, 30s));

  const auto statusOf = [&](const std::string& name) {
    std::map<std::string, testing::StatusEntry> entries;
    EXPECT_TRUE(testing::decodeStatusReply(exchange("pc1", codeBytes(MACHINE_STATUS)), entries));
    return entries[name];
  };
  // Only pc2 has a record, so only pc2 shows a Windows name. Its state is
  // CLIENT_ALIVE from its announcement, or SYSTEM_DOWN once a discovery walk
  // pinged it again (this test client does not answer the walk's polls).
  const testing::StatusEntry pc2 = statusOf("pc2");
  EXPECT_EQ(pc2.windowsName, "Windows XP");
  EXPECT_TRUE(pc2.state == CLIENT_ALIVE || pc2.state == SYSTEM_DOWN) << pc2.state;
  EXPECT_EQ(statusOf("pc1").windowsName, "");

  // The state of pc2 follows its client: CLIENT_DOWN, then its answer to a poll.
  const auto stateOfPc2 = [&] { return statusOf("pc2").state; };
  ASSERT_TRUE(platform::sendDatagram(datagrams_.at("pc2"), {lan_->pc(kLanServerPc).address, kServerUdpPort},
                                     codeBytes(CLIENT_DOWN))
                  .ok());
  EXPECT_TRUE(eventually([&] { return stateOfPc2() == SYSTEM_DOWN; }));
  Bytes alive = codeBytes(STATUS_POLL);
  alive.push_back(0x04);
  alive.push_back(0x10);
  // Each answer is sent again until it is seen, in case a discovery walk
  // pinged the machine between the answer and the look.
  EXPECT_TRUE(eventually([&] { return exchange("pc2", alive).empty() && stateOfPc2() == CLIENT_ALIVE; }));
  // A client answering CLIENT_STATUS is alive.
  EXPECT_TRUE(eventually([&] {
    return exchange("pc3", codeBytes(CLIENT_STATUS)).empty() && statusOf("pc3").state == CLIENT_ALIVE;
  }));

  // A new start lists the machines again, pc2 with its record.
  stopServer();
  startServer();
  EXPECT_TRUE(eventually([&] { return statusOf("pc2").windowsName == "Windows XP"; }, 30s));
}

TEST_F(RelayOnLan, HostileFramesAreRefusedAndTheServerKeepsServing) {
  startServer();
  MessageSocket& pc1 = startClient("pc1");
  MessageSocket& pc2 = startClient("pc2");
  announce("pc1");
  announce("pc2");
  const auto frame = [](std::uint32_t e, std::uint32_t h, std::uint32_t b, std::size_t extra) {
    Bytes bytes = testing::frameHead(MESSAGE, e, h, b);
    const Bytes tail = testing::patternBytes(extra, 3);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
  };
  struct Case {
    const char* name;
    Bytes bytes;
    const char* logged;
  } cases[] = {
      {"envelope of 4 GiB", frame(0xFFFFFFFF, 0, 0, 100), "Unable to allocate for header buffer"},
      {"header of 4 GiB", frame(30, 0xFFFFFFFF, 0, 100), "Unable to allocate for control buffer"},
      {"body of 4 GiB", frame(30, 10, 0xFFFFFFFF, 100), "Unable to allocate for data buffer"},
      {"truncated envelope", frame(300, 0, 0, 20), "Unable to read header buffer"},
      {"truncated prefix", Bytes{0x05, 0x10, 1, 0, 0, 0, 9}, "Unable to read header buffer length"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(exchange("pc1", c.bytes), Bytes{});
    EXPECT_TRUE(eventually([&] { return log("error.log").find(c.logged) != std::string::npos; }));
    EXPECT_EQ(exchange("pc2", codeBytes(GETVERSION)), (Bytes{0x00, 0x01}));
  }
  EXPECT_TRUE(server_->running());
  EXPECT_TRUE(pc2.received().empty());
  EXPECT_TRUE(pc1.received().empty());
  const NoteFrame good = testing::makeNote(5, "pc1", "pc2", testing::patternBytes(1000, 5));
  EXPECT_EQ(exchange("pc1", testing::senderBytes(MESSAGE, good)), Bytes{});
  ASSERT_TRUE(pc2.waitForConnections(1, 10s));
  DeliveredNote note;
  ASSERT_TRUE(testing::decodeDeliveredNote(pc2.received()[0], note));
  EXPECT_EQ(note.body, good.body);
}

}  // namespace
}  // namespace quorix::server

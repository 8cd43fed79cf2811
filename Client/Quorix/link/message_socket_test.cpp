#include "Client/Quorix/link/message_socket.h"

#include <gtest/gtest.h>

#include "Platform/testing/eventually.h"
#include "Platform/testing/temp_folder.h"
#include <sys/socket.h>

#include <atomic>
#include <map>

#include <condition_variable>
#include <functional>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "Client/Quorix/settings/client_log.h"
#include "Client/Quorix/link/fake_server.h"
#include "Client/Quorix/link/note_frame.h"
#include "Common/byte_codec.h"
#include "Common/note_frame.h"
#include "Common/wire_codes.h"
#include "Platform/network/tcp_stream.h"

namespace quorix::client {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes lengthPrefixed(std::uint16_t code, std::uint32_t length, const Bytes& payload) {
  ByteWriter w;
  w.writeU16(code);
  w.writeU32(length);
  w.writeBytes(payload.data(), payload.size());
  return w.take();
}

// Reads each note frame whole and counts it, as a post office would before
// filing it.
class CountingNoteReceiver : public NoteReceiver {
 public:
  bool ReceiveNote(const platform::Socket& socket, std::chrono::milliseconds timeout) override {
    ReceivedNoteFrame frame;
    if (receiveNoteFrame(socket, timeout, frame) != NoteFrameResult::Ok) return false;
    lastNoteId_ = frame.noteId;
    ++read_;
    return files_.load();
  }
  // Whether the notes read are filed (the receiver's answer).
  void fileNotes(bool files) { files_ = files; }
  std::uint64_t notesRead() const { return read_.load(); }
  std::uint32_t lastNoteId() const { return lastNoteId_.load(); }

 private:
  std::atomic<std::uint64_t> read_{0};
  std::atomic<std::uint32_t> lastNoteId_{0};
  std::atomic<bool> files_{true};
};

class RecordingSink : public MessageSink {
 public:
  void deliveryReport(Bytes payload) override { record("ack", std::move(payload)); }
  void remoteInstall(Bytes payload) override { record("install", std::move(payload)); }
  void backupRequested() override { record("backup", {}); }

  bool waitFor(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return events.size() >= count; });
  }
  std::vector<std::pair<std::string, Bytes>> events;

 private:
  void record(const char* kind, Bytes payload) {
    {
      std::lock_guard lock(mutex_);
      events.emplace_back(kind, std::move(payload));
    }
    changed_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable changed_;
};

class MessageSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = temp_.path();
    ASSERT_FALSE(dir_.empty());
    RememberWorkingDirectory(dir_);
    MessageSocketConfig config;
    config.bindAddress = platform::kLoopbackAddress;
    config.port = 0;
    config.receiveTimeout = std::chrono::milliseconds(300);
    // The server of these tests is at 127.0.0.1, where the test's
    // connections come from.
    link_.setServerAddress(platform::kLoopbackAddress);
    link_.serverFound();
    listener_ = std::make_unique<MessageSocketListener>(config, sink_, notes_, &link_);
    listener_->start();
    port_ = listener_->boundPort(std::chrono::seconds(5));
    ASSERT_NE(port_, 0);
  }
  void TearDown() override {
    listener_->stop();
    RememberWorkingDirectory("");
  }

  // Sends bytes on a new connection, then either ends its own side or stays
  // silent, and waits until the client closes it. Returns what the client sent.
  Bytes exchange(const Bytes& bytes, bool staySilent = false) {
    platform::Socket socket;
    EXPECT_TRUE(platform::connectTcp({platform::kLoopbackAddress, port_}, std::chrono::seconds(5), socket).ok());
    if (!bytes.empty()) {
      EXPECT_TRUE(platform::sendAll(socket, bytes.data(), bytes.size()).ok());
    }
    if (!staySilent) ::shutdown(socket.fd(), SHUT_WR);
    Bytes reply;
    std::uint8_t byte = 0;
    while (platform::receiveExact(socket, &byte, 1, std::chrono::seconds(5)).ok()) reply.push_back(byte);
    return reply;
  }
  std::string log() const {
    std::ifstream in(dir_ + "/QuorixCliLog");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Proves the listener still serves after a hostile connection.
  void expectStillServing(std::size_t eventsBefore) {
    exchange(lengthPrefixed(MESSAGE_ACK, 4, {9, 0, 0, 0}));
    ASSERT_TRUE(sink_.waitFor(eventsBefore + 1));
    EXPECT_EQ(sink_.events.back().second, (Bytes{9, 0, 0, 0}));
  }

  quorix::testing::TempFolder temp_;
  std::string dir_;
  testing::RecordingUi ui_;
  ServerLink link_{ui_};
  RecordingSink sink_;
  CountingNoteReceiver notes_;
  std::unique_ptr<MessageSocketListener> listener_;
  std::uint16_t port_ = 0;
};

TEST_F(MessageSocketTest, DeliveryReportAndOrderAreHandedOverWholeWithoutReply) {
  const Bytes report{7, 0, 0, 0, 4, 0, 'p', 'c', '7', ';', 0, 0, 0, 0};
  EXPECT_TRUE(exchange(lengthPrefixed(MESSAGE_ACK, static_cast<std::uint32_t>(report.size()), report)).empty());
  EXPECT_TRUE(exchange(lengthPrefixed(COPY_EXECUTE_APP, 3, {1, 2, 3})).empty());
  EXPECT_TRUE(exchange({0x01, 0x50}).empty());  // BACKUP_REQUEST
  ASSERT_TRUE(sink_.waitFor(3));
  std::map<std::string, Bytes> byKind(sink_.events.begin(), sink_.events.end());
  EXPECT_EQ(byKind["ack"], report);
  EXPECT_EQ(byKind["install"], (Bytes{1, 2, 3}));
  EXPECT_EQ(byKind.count("backup"), 1u);
}

// A whole note frame with this id.
Bytes noteFrame(std::uint32_t noteId) {
  ByteWriter w;
  w.writeU16(MESSAGE);
  w.writeU32(noteId);
  w.writeU32(3);
  w.writeU32(2);
  w.writeU32(4);
  w.writeBytes("envhdbody", 9);
  return w.take();
}

// Orders count only from the connected server; notes and delivery reports
// from the server's address, connected or not. From anywhere else nothing
// more is read, the connection is closed, nothing is handed over and the
// refusal is logged each time.
struct WithoutServerCase {
  const char* name;
  void (*loseServer)(ServerLink& link);
  bool notesCount;
};

class WithoutConnectedServer : public MessageSocketTest, public ::testing::WithParamInterface<WithoutServerCase> {};

TEST_P(WithoutConnectedServer, OrdersAreRefusedAndNotesCountOnlyFromTheServersAddress) {
  GetParam().loseServer(link_);
  EXPECT_TRUE(exchange(lengthPrefixed(COPY_EXECUTE_APP, 3, {1, 2, 3})).empty());
  EXPECT_TRUE(exchange({0x01, 0x50}).empty());  // BACKUP_REQUEST
  EXPECT_TRUE(exchange(lengthPrefixed(COPY_EXECUTE_APP, 3, {1, 2, 3})).empty());
  EXPECT_TRUE(exchange(lengthPrefixed(MESSAGE_ACK, 4, {9, 0, 0, 0})).empty());
  EXPECT_TRUE(exchange(noteFrame(77)).empty());
  std::string text = log();
  if (GetParam().notesCount) {
    ASSERT_TRUE(sink_.waitFor(1));
    EXPECT_EQ(sink_.events.front().first, "ack");
    EXPECT_EQ(notes_.notesRead(), 1u);
  } else {
    EXPECT_EQ(notes_.notesRead(), 0u);
    EXPECT_NE(text.find("Delivery report from 127.0.0.1 refused: not the server"), std::string::npos) << text;
    EXPECT_NE(text.find("Note from 127.0.0.1 refused: not the server"), std::string::npos) << text;
    // The server's next report still comes in.
    link_.setServerAddress(platform::kLoopbackAddress);
    expectStillServing(0);
  }
  ASSERT_EQ(sink_.events.size(), 1u);  // only the delivery report
  text = log();
  const std::string order = "Remote install order from 127.0.0.1 refused: not the server";
  const std::size_t first = text.find(order);
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_NE(text.find(order, first + 1), std::string::npos) << "each refused order has its line\n" << text;
  EXPECT_NE(text.find("Backup request from 127.0.0.1 refused: not the server"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Servers, WithoutConnectedServer,
    ::testing::Values(
        WithoutServerCase{"ServerAtAnotherAddress",
                          [](ServerLink& link) { link.setServerAddress(platform::kLoopbackAddress + 1); }, false},
        WithoutServerCase{"ServerWentDown", [](ServerLink& link) { link.serverStateUpdate(SERVERDOWN); }, true},
        WithoutServerCase{"ServerWentSilent", [](ServerLink& link) { link.serverWatchdogExpired(); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A note that arrives before the client has found its server: the server
// delivers waiting notes right after it answered the search.
class MessageSocketDuringTheSearch : public MessageSocketTest {
 protected:
  void SetUp() override {
    MessageSocketTest::SetUp();
    listen(std::chrono::milliseconds(200));
  }
  // A listener whose notes wait up to serverWait for their server.
  void listen(std::chrono::milliseconds serverWait) {
    listener_->stop();
    MessageSocketConfig config;
    config.bindAddress = platform::kLoopbackAddress;
    config.port = 0;
    config.receiveTimeout = std::chrono::milliseconds(300);
    config.serverWait = serverWait;
    listener_ = std::make_unique<MessageSocketListener>(config, sink_, notes_, &searching_);
    listener_->start();
    port_ = listener_->boundPort(std::chrono::seconds(5));
    ASSERT_NE(port_, 0);
  }
  ServerLink searching_{ui_};
};

TEST_F(MessageSocketDuringTheSearch, ANoteCountsOnceItsSenderIsTheServerFound) {
  // No server is found in time: refused.
  EXPECT_TRUE(exchange(noteFrame(5)).empty());
  EXPECT_EQ(notes_.notesRead(), 0u);
  EXPECT_NE(log().find("Note from 127.0.0.1 refused: not the server"), std::string::npos) << log();
  // The server is found while its note waits for it: the address is set
  // only once the note is known to wait, which it does longer than this
  // test waits for anything.
  ASSERT_NO_FATAL_FAILURE(listen(std::chrono::seconds(60)));
  Bytes reply{0xFF};
  std::thread sender([&] { reply = exchange(noteFrame(6)); });
  const bool waiting =
      quorix::testing::eventually([&] { return searching_.requestsWaitingForTheServer() == 1; }, std::chrono::seconds(10));
  if (waiting) searching_.setServerAddress(platform::kLoopbackAddress);
  sender.join();
  EXPECT_TRUE(waiting) << "the note did not wait for its sender to become the server";
  EXPECT_TRUE(reply.empty());
  EXPECT_EQ(notes_.notesRead(), 1u);
  EXPECT_EQ(notes_.lastNoteId(), 6u);
  EXPECT_EQ(searching_.requestsWaitingForTheServer(), 0);
}

TEST_F(MessageSocketTest, ListenerWithoutALinkTakesNothing) {
  listener_->stop();
  MessageSocketConfig config;
  config.bindAddress = platform::kLoopbackAddress;
  config.port = 0;
  config.receiveTimeout = std::chrono::milliseconds(300);
  listener_ = std::make_unique<MessageSocketListener>(config, sink_, notes_);
  listener_->start();
  port_ = listener_->boundPort(std::chrono::seconds(5));
  ASSERT_NE(port_, 0);
  EXPECT_TRUE(exchange(lengthPrefixed(COPY_EXECUTE_APP, 3, {1, 2, 3})).empty());
  EXPECT_TRUE(exchange(lengthPrefixed(MESSAGE_ACK, 4, {9, 0, 0, 0})).empty());
  EXPECT_TRUE(exchange(noteFrame(3)).empty());
  EXPECT_TRUE(sink_.events.empty());
  EXPECT_EQ(notes_.notesRead(), 0u);
  const std::string text = log();
  EXPECT_NE(text.find("Remote install order from 127.0.0.1 refused: not the server"), std::string::npos) << text;
  EXPECT_NE(text.find("Delivery report from 127.0.0.1 refused: not the server"), std::string::npos) << text;
  EXPECT_NE(text.find("Note from 127.0.0.1 refused: not the server"), std::string::npos) << text;
}

struct HostileCase {
  const char* name;
  Bytes bytes;
  bool keepOpen;  // send and then stay silent
  const char* logged;
};

class HostileInput : public MessageSocketTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileInput, IsLoggedAndLeavesTheClientServing) {
  const HostileCase& c = GetParam();
  const Bytes reply = exchange(c.bytes, c.keepOpen);
  EXPECT_TRUE(reply.empty());
  expectStillServing(0);
  EXPECT_EQ(sink_.events.size(), 1u);  // only the probe got through
  if (c.logged != nullptr) {
    EXPECT_NE(log().find(c.logged), std::string::npos) << log();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Connections, HostileInput,
    ::testing::Values(
        HostileCase{"HugeAckLength", lengthPrefixed(MESSAGE_ACK, 0xFFFFFFFF, {}), false,
                    "Unable to Allocate ACK Message Socket!"},
        HostileCase{"AckJustOverCap", lengthPrefixed(MESSAGE_ACK, kMaxDeliveryReportLength + 1, {}),
                    false, "Unable to Allocate ACK Message Socket!"},
        HostileCase{"ZeroAckLength", lengthPrefixed(MESSAGE_ACK, 0, {}), false,
                    "Unable to Allocate ACK Message Socket!"},
        HostileCase{"HugeOrderLength", lengthPrefixed(COPY_EXECUTE_APP, 0x10000, {}), false,
                    "Unable to Allocate Remote Install Message Socket!"},
        HostileCase{"AckClosesEarly", lengthPrefixed(MESSAGE_ACK, 8, {1, 2, 3, 4}), false,
                    "Socket Error! Unable to Receive ACK, Message Socket!"},
        HostileCase{"AckLengthCut", {0x11, 0x10, 0x08, 0x00}, false,
                    "Socket Error! Unable to Receive ACK Message Socket!"},
        HostileCase{"SilentAfterLength", lengthPrefixed(MESSAGE_ACK, 8, {1}), true,
                    "Socket Error! Unable to Receive ACK, Message Socket!"},
        HostileCase{"SilentFromTheStart", {}, true, "Socket Error! Unable to Receive, Message Socket!"},
        HostileCase{"OneByteCode", {0x11}, false, "Socket Error! Unable to Receive, Message Socket!"},
        HostileCase{"UnknownCode", {0x99, 0x99, 1, 2, 3}, false, nullptr},
        // What the post office logs for these is its own tests' concern.
        HostileCase{"NoteOverCap", {0x05, 0x10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, false,
                    nullptr},
        HostileCase{"NoteCutShort", {0x05, 0x10, 1, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'a'}, false,
                    nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MessageSocketTest, WholeNoteIsHandedToTheNoteReceiver) {
  EXPECT_TRUE(exchange(noteFrame(42)).empty());
  expectStillServing(0);
  EXPECT_EQ(notes_.notesRead(), 1u);
  EXPECT_EQ(notes_.lastNoteId(), 42u);
}

// The server counts a note delivered only when the connection ends in
// order: it does once the note is filed; a note not filed, or not whole
// when the client stops, ends in a reset.
TEST_F(MessageSocketTest, ANoteEndsInOrderOnlyOnceFiled) {
  const auto end = [&](const Bytes& bytes, const std::function<void()>& meanwhile) {
    platform::Socket socket;
    EXPECT_TRUE(platform::connectTcp({platform::kLoopbackAddress, port_}, std::chrono::seconds(5), socket).ok());
    EXPECT_TRUE(platform::sendAll(socket, bytes.data(), bytes.size()).ok());
    meanwhile();
    std::uint8_t byte = 0;
    return platform::receiveExact(socket, &byte, 1, std::chrono::seconds(5));
  };
  const auto nothing = [] {};
  EXPECT_EQ(end(noteFrame(1), nothing).code, platform::NetCode::PeerClosed);
  notes_.fileNotes(false);
  const platform::NetStatus notFiled = end(noteFrame(2), nothing);
  EXPECT_EQ(notFiled.code, platform::NetCode::SystemError);
  EXPECT_EQ(notFiled.error, ECONNRESET);
  notes_.fileNotes(true);
  Bytes half = noteFrame(3);
  half.resize(half.size() / 2);
  const platform::NetStatus stopped = end(half, [&] {
    ASSERT_TRUE(quorix::testing::eventually([&] { return listener_->handlersRunning() == 1; }));
    listener_->stop();
  });
  EXPECT_EQ(stopped.code, platform::NetCode::SystemError);
  EXPECT_EQ(stopped.error, ECONNRESET);
  EXPECT_EQ(notes_.notesRead(), 2u);
}

TEST_F(MessageSocketTest, ManyConnectionsAtOnceAreAllServed) {
  std::vector<std::thread> senders;
  for (int i = 0; i < 8; ++i) {
    senders.emplace_back([this, i] {
      exchange(lengthPrefixed(MESSAGE_ACK, 4, {static_cast<std::uint8_t>(i), 0, 0, 0}));
    });
  }
  for (auto& t : senders) t.join();
  ASSERT_TRUE(sink_.waitFor(8));
  EXPECT_EQ(sink_.events.size(), 8u);
}

}  // namespace
}  // namespace quorix::client

// A stranger on the LAN (one PC with 151 addresses of its own) sends notes
// to its own name, from every address, while its own message socket takes
// the connections and never reads them, or never takes them at all. The
// real QuorixServer meanwhile serves a bystander PC: its GETVERSION is
// answered within a second in nearly every second and its notes arrive
// within seconds; the server stays under 600 threads; SIGTERM ends it
// within a second while a delivery to the stranger hangs and again after
// all is over; and every note to the stranger is kept and reaches it once
// it reads and announces itself. Both take much of the machine for a while,
// so they run alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/network/datagram.h"
#include "Platform/lan/lan_harness.h"
#include "Platform/network/tcp_listener.h"
#include "Platform/network/tcp_stream.h"
#include "Platform/testing/descriptor_limit.h"
#include "Platform/testing/eventually.h"
#include "Platform/network/wake_signal.h"
#include "Server/Windows/QuorixServer/testing/lan_server.h"
#include "Server/Windows/QuorixServer/testing/relay_fixture.h"
#include "Server/Windows/QuorixServer/testing/server_test_support.h"

namespace quorix::server {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using platform::Socket;
using quorix::testing::eventually;
using testing::Bytes;

constexpr const char* kServerPc = "qxsrv";
constexpr const char* kStranger = "crowd";
constexpr std::size_t kCrowdAddresses = 151;
constexpr std::uint32_t kFirstCrowdAddress = 0xC6120064;  // 198.18.0.100 .. 198.18.0.250
constexpr rlim_t kDescriptorsNeeded = 8192;
// How long the bystander is watched from the start of the stranger's notes.
constexpr int kWatchedSeconds = 20;

std::chrono::milliseconds since(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

// A field of /proc/<pid>/status as a number ("Threads"); -1 when it cannot be read.
long statusField(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
  }
  return -1;
}

// One request from the calling thread (in some PC's namespace) from a local
// address: sends it, ends its side, returns the whole reply ({0xEE} when it
// could not connect).
Bytes exchangeFrom(std::uint32_t local, std::uint32_t server, const Bytes& request,
                   std::chrono::milliseconds timeout) {
  Socket socket;
  if (!platform::connectTcpFrom(local, {server, kServerTcpPort}, timeout, socket).ok()) return {0xEE};
  (void)platform::sendAll(socket, request.data(), request.size(), timeout);
  platform::shutdownSending(socket);
  Bytes reply;
  std::uint8_t byte = 0;
  while (platform::receiveExact(socket, &byte, 1, timeout).ok()) reply.push_back(byte);
  return reply;
}

// The stranger's message socket on port 6504. Until released it takes every
// connection and never reads it, or takes none (they wait in its queue of
// one); from then on it takes and reads every connection, one after another
// (the server sends to one PC one connection at a time), and counts the
// whole notes the stranger sent itself, by note id, without keeping them.
class StrangerInbox {
 public:
  enum class Until { AcceptsNeverReads, NeverAccepts };

  StrangerInbox(Socket listener, Until until) : listener_(std::move(listener)), until_(until) {
    reader_ = std::thread([this] { run(); });
  }
  ~StrangerInbox() {
    stop_.raise();
    reader_.join();
  }
  StrangerInbox(const StrangerInbox&) = delete;
  StrangerInbox& operator=(const StrangerInbox&) = delete;

  // From now on it takes every connection at once, as a client does.
  void release() {
    EXPECT_TRUE(platform::listenAgain(listener_, platform::kMaxListenBacklog).ok());
    released_ = true;
  }
  std::size_t accepted() const { return accepted_.load(); }
  std::size_t notes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ids_.size();
  }

 private:
  void run() {
    std::vector<Socket> held;
    while (!stop_.raised()) {
      if (released_ && !held.empty()) {
        for (Socket& socket : held) read(socket);
        held.clear();
      }
      if (until_ == Until::NeverAccepts && !released_) {
        (void)platform::waitReadable(stop_.fd(), nullptr, 100ms);
        continue;
      }
      if (platform::waitReadable(listener_.fd(), &stop_, 100ms) != platform::WaitOutcome::Readable) continue;
      Socket connection;
      platform::Ipv4Endpoint peer;
      int error = 0;
      while (platform::acceptConnection(listener_, connection, peer, error) == platform::AcceptCode::Accepted) {
        ++accepted_;
        if (released_) {
          read(connection);
        } else {
          held.push_back(std::move(connection));
        }
      }
    }
  }

  void read(Socket& connection) {
    Bytes bytes;
    while (platform::receiveAppending(connection, 1u << 20, 10'000ms, bytes).ok()) {
    }
    testing::DeliveredNote note;
    if (!testing::decodeDeliveredNote(bytes, note) || note.envelope.sender != kStranger) return;
    std::lock_guard<std::mutex> lock(mutex_);
    ids_.insert(note.noteId);
  }

  Socket listener_;
  const Until until_;
  std::atomic<bool> released_{false};
  std::atomic<std::size_t> accepted_{0};
  platform::WakeSignal stop_;
  mutable std::mutex mutex_;
  std::set<std::uint32_t> ids_;
  std::thread reader_;
};

// What the bystander saw while it was watched.
struct Watched {
  std::vector<bool> goodSecond = std::vector<bool>(kWatchedSeconds, false);
  std::size_t versionsAsked = 0, versionsAnswered = 0;
  std::vector<std::chrono::milliseconds> noteLatencies;
  std::size_t notesSent = 0;
  long mostThreads = 0;

  long goodSeconds() const { return std::count(goodSecond.begin(), goodSecond.end(), true); }
  // The seconds, one letter each: + answered within a second, . not.
  std::string secondsLine() const {
    std::string line;
    for (const bool good : goodSecond) line += good ? '+' : '.';
    return line;
  }
  std::chrono::milliseconds slowestNote() const {
    return noteLatencies.empty() ? 0ms : *std::max_element(noteLatencies.begin(), noteLatencies.end());
  }
  std::chrono::milliseconds medianNote() const {
    if (noteLatencies.empty()) return 0ms;
    std::vector<std::chrono::milliseconds> sorted = noteLatencies;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
  }
};

class DeliveryCrowdOnLan : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = lan::SimulatedLan::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    if (std::string why = quorix::testing::allowDescriptors(kDescriptorsNeeded); !why.empty()) GTEST_SKIP() << why;
    std::string why;
    lan_ = lan::SimulatedLan::create({kServerPc, kStranger, "pc1", "pc2"}, why);
    ASSERT_TRUE(lan_) << why;
    // The stranger's addresses, all on its one link.
    const std::string batch = lan_->workFolder() + "/crowd-addresses";
    {
      std::ofstream out(batch);
      for (std::size_t i = 0; i < kCrowdAddresses; ++i) {
        out << "addr add " << platform::formatDotted(crowdAddress(i)) << "/24 dev eth0\n";
      }
    }
    std::string output;
    ASSERT_EQ(lan::runCommand({"ip", "-n", lan_->pc(kStranger).netns, "-batch", batch}, &output), 0) << output;
    for (const char* pc : {kStranger, "pc1", "pc2"}) {
      datagrams_[pc] = testing::openClientPort(*lan_, pc);
      ASSERT_TRUE(datagrams_[pc].valid());
    }
    const std::string sys = testing::lanServerFolder(*lan_, kServerPc) + "/sys";
    std::filesystem::create_directories(sys);
    writeText(sys + "/qxserver.conf",
              "LogPath=c:\\quorixdb\\log\n\nDatabasePath=c:\\quorixdb\\db\\\n\nQuorixdatabasePath=c:\\quorixdb\n\n");
    startServer();
    serverAddress_ = lan_->pc(kServerPc).address;
  }

  void TearDown() override {
    stop_.raise();
    server_.reset();
    for (std::thread& thread : crowd_) thread.join();
    inbox_.reset();
    if (pc2_) pc2_->stop();
    lan_.reset();
  }

  static std::uint32_t crowdAddress(std::size_t i) { return kFirstCrowdAddress + static_cast<std::uint32_t>(i); }

  void startServer() {
    std::string why;
    server_ = testing::startLanServer(*lan_, kServerPc, why);
    ASSERT_TRUE(server_) << why;
  }

  std::string unsentFolder() const {
    return testing::lanServerFolder(*lan_, kServerPc) + "/data/quorixdb/UnSentMsg";
  }

  // CLI_FINDSERVER from the PC; true when SERVER_REPLY came.
  bool announce(const std::string& pc) {
    const Socket& socket = datagrams_.at(pc);
    if (!platform::sendDatagram(socket, {serverAddress_, kServerUdpPort}, codeBytes(CLI_FINDSERVER)).ok()) return false;
    return testing::receiveCode(socket, SERVER_REPLY, 20s);
  }

  // The stranger's message socket, listening on its port 6504.
  void openStrangerInbox(StrangerInbox::Until until) {
    Socket listener = lan_->runIn(kStranger, [] {
      Socket socket;
      EXPECT_TRUE(platform::openListener({platform::kAnyAddress, kClientTcpPort}, 1, socket).ok());
      return socket;
    });
    ASSERT_TRUE(listener.valid());
    inbox_ = std::make_unique<StrangerInbox>(std::move(listener), until);
  }

  void startBystanders() {
    Socket listener = lan_->runIn("pc2", [] {
      return testing::openTestListener({platform::kAnyAddress, kClientTcpPort});
    });
    ASSERT_TRUE(listener.valid());
    pc2_ = std::make_unique<testing::MessageSocket>(std::move(listener));
    ASSERT_TRUE(announce("pc1"));
    ASSERT_TRUE(announce("pc2"));
  }

  // One thread per stranger address, in the stranger's PC: each sends the
  // notes notesOf(its index) gives it, one connection each, and waits for
  // the server to end each request for at most a second before it sends
  // the next (a server that holds the request does not hold the stranger).
  void startStranger(std::function<std::vector<NoteFrame>(std::size_t)> notesOf, std::atomic<std::size_t>& sent) {
    const std::string netns = lan_->pc(kStranger).netns;
    for (std::size_t i = 0; i < kCrowdAddresses; ++i) {
      crowd_.emplace_back([this, netns, notesOf, i, &sent] {
        if (!lan::SimulatedLan::enterNetworkNamespace(netns)) return;
        for (const NoteFrame& note : notesOf(i)) {
          if (stop_.raised()) return;
          Socket socket;
          if (!platform::connectTcpFrom(crowdAddress(i), {serverAddress_, kServerTcpPort}, 10'000ms, socket).ok()) {
            continue;
          }
          const Bytes bytes = testing::senderBytes(MESSAGE, note);
          if (!platform::sendAll(socket, bytes.data(), bytes.size(), 60'000ms).ok()) continue;
          ++sent;
          platform::shutdownSending(socket);
          std::uint8_t byte = 0;
          (void)platform::receiveExact(socket, &byte, 1, 1000ms);
        }
      });
    }
  }

  void joinStranger() {
    for (std::thread& thread : crowd_) thread.join();
    crowd_.clear();
  }

  // Watches the bystander for kWatchedSeconds from its first GETVERSION
  // on: GETVERSION from pc1 one after another, a note from pc1 to pc2 every
  // 1.5 s (until it arrives), and the server's threads. Once the watch has
  // begun, begun() runs (on the calling thread).
  Watched watchBystander(const std::function<void()>& begun) {
    Watched watched;
    const pid_t pid = server_->pid();
    std::atomic<Clock::rep> startedAt{0};
    std::thread versions([&] {
      if (!lan::SimulatedLan::enterNetworkNamespace(lan_->pc("pc1").netns)) return;
      const auto start = Clock::now();
      startedAt = start.time_since_epoch().count();
      const auto end = start + std::chrono::seconds(kWatchedSeconds);
      while (Clock::now() < end) {
        const auto asked = Clock::now();
        ++watched.versionsAsked;
        const bool ok = exchangeFrom(platform::kAnyAddress, serverAddress_, codeBytes(GETVERSION), 3000ms) ==
                        Bytes{0x00, 0x01};
        const auto latency = since(asked);
        if (!ok) continue;
        ++watched.versionsAnswered;
        const auto second = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count();
        if (latency <= 1000ms && second < kWatchedSeconds) watched.goodSecond[static_cast<std::size_t>(second)] = true;
      }
    });
    EXPECT_TRUE(eventually([&] { return startedAt.load() != 0; }, 20s));
    const auto end = Clock::time_point(Clock::duration(startedAt.load())) + std::chrono::seconds(kWatchedSeconds);
    std::thread threads([&] {
      while (Clock::now() < end) {
        watched.mostThreads = std::max(watched.mostThreads, statusField(pid, "Threads"));
        (void)platform::waitReadable(stop_.fd(), nullptr, 100ms);
      }
    });
    std::thread notes([&] {
      if (!lan::SimulatedLan::enterNetworkNamespace(lan_->pc("pc1").netns)) return;
      for (std::uint32_t id = 1; Clock::now() < end; ++id) {
        const auto sent = Clock::now();
        (void)exchangeFrom(
            platform::kAnyAddress, serverAddress_,
            testing::senderBytes(MESSAGE, testing::makeNote(id, "pc1", "pc2", testing::patternBytes(2000, id))),
            20'000ms);
        ++watched.notesSent;
        watched.noteLatencies.push_back(pc2_->waitForConnections(id, 20s) ? since(sent) : 20'000ms);
        (void)platform::waitReadable(stop_.fd(), nullptr, 1500ms);
      }
    });
    begun();
    versions.join();
    notes.join();
    threads.join();
    return watched;
  }

  // SIGTERM: how long until the server had ended (10 s when it had not).
  std::chrono::milliseconds terminate() {
    const auto signalled = Clock::now();
    server_->sendSignal(SIGTERM);
    int status = -1;
    const bool ended = server_->waitForExit(10s, status);
    const std::chrono::milliseconds took = ended ? since(signalled) : 10'000ms;
    EXPECT_EQ(status, 0);
    server_.reset();
    return took;
  }

  // The notes the store holds (the server stopped).
  std::size_t storedNotes() const {
    bool ok = false;
    const std::size_t count = testing::readStoredNotes(unsentFolder(), ok).size();
    EXPECT_TRUE(ok);
    return count;
  }

  // The whole case: the stranger's notes, watched; SIGTERM while a
  // delivery to it hangs; a new start; the stranger reads and announces
  // itself and gets every note; SIGTERM again.
  void playStranger(const char* name, StrangerInbox::Until until,
                    std::function<std::vector<NoteFrame>(std::size_t)> notesOf) {
    startBystanders();
    openStrangerInbox(until);
    ASSERT_TRUE(announce(kStranger));
    std::atomic<std::size_t> sent{0};
    const Watched watched = watchBystander([&] { startStranger(notesOf, sent); });
    joinStranger();
    const long threadsAfter = statusField(server_->pid(), "Threads");

    // The stranger announces itself again: a delivery to it hangs once more
    // (it takes the connection and never reads it, or never takes it).
    const std::size_t acceptedBefore = inbox_->accepted();
    ASSERT_TRUE(announce(kStranger));
    if (until == StrangerInbox::Until::AcceptsNeverReads) {
      ASSERT_TRUE(eventually([&] { return inbox_->accepted() > acceptedBefore; }, 30s)) << "no new delivery";
    }
    const std::chrono::milliseconds during = terminate();
    const std::size_t stored = storedNotes();

    // A new start; the stranger reads now, and announces itself.
    startServer();
    inbox_->release();
    ASSERT_TRUE(announce(kStranger));
    const bool allArrived = eventually([&] { return inbox_->notes() == sent.load(); }, 240s);
    const std::chrono::milliseconds after = terminate();

    std::cout << name << ": " << sent.load() << " notes sent to itself from " << kCrowdAddresses
              << " addresses; bystander GETVERSION within 1 s in " << watched.goodSeconds() << " of " << kWatchedSeconds
              << " s [" << watched.secondsLine() << "] (" << watched.versionsAnswered << " of " << watched.versionsAsked
              << " answered), its notes " << watched.noteLatencies.size() << ", median " << watched.medianNote().count()
              << " ms, slowest " << watched.slowestNote().count() << " ms; server at most " << watched.mostThreads
              << " threads, " << threadsAfter << " once the stranger stopped; SIGTERM during a hanging delivery "
              << during.count() << " ms, after " << after.count() << " ms; " << stored << " notes kept, "
              << inbox_->notes() << " reached the stranger once it read and announced itself\n";
    RecordProperty("good_seconds", static_cast<int>(watched.goodSeconds()));
    RecordProperty("most_threads", static_cast<int>(watched.mostThreads));
    RecordProperty("slowest_note_ms", static_cast<int>(watched.slowestNote().count()));
    RecordProperty("sigterm_during_ms", static_cast<int>(during.count()));
    RecordProperty("sigterm_after_ms", static_cast<int>(after.count()));
    EXPECT_GT(sent.load(), 0u);
    EXPECT_GE(watched.goodSeconds() * 10, kWatchedSeconds * 9);
    EXPECT_GE(watched.notesSent, 5u);
    EXPECT_LT(watched.slowestNote(), 5000ms);
    EXPECT_GT(watched.mostThreads, 0);
    EXPECT_LT(watched.mostThreads, 600);
    EXPECT_LT(threadsAfter, 600);
    EXPECT_LT(during, 1000ms);
    EXPECT_LT(after, 1000ms);
    // Every one reached it in the end: kept for it, or delivered before it
    // fell silent (what the buffers of its connections took).
    EXPECT_TRUE(allArrived) << inbox_->notes() << " of " << sent.load();
  }

  std::unique_ptr<lan::SimulatedLan> lan_;
  std::unique_ptr<lan::LanProcess> server_;
  std::uint32_t serverAddress_ = 0;
  std::map<std::string, Socket> datagrams_;
  std::unique_ptr<testing::MessageSocket> pc2_;
  std::unique_ptr<StrangerInbox> inbox_;
  platform::WakeSignal stop_;
  std::vector<std::thread> crowd_;
};

// 1,057 notes of 256 kB, seven from each address, to a socket that takes
// them and never reads.
TEST_F(DeliveryCrowdOnLan, NotesToAPcThatNeverReadsHoldNoRequestAndReachItWhenItReads) {
  playStranger("accepts, never reads", StrangerInbox::Until::AcceptsNeverReads, [](std::size_t address) {
    std::vector<NoteFrame> notes;
    for (std::uint32_t k = 0; k < 7; ++k) {
      const auto id = static_cast<std::uint32_t>(address * 100 + k + 1);
      notes.push_back(testing::makeNote(id, kStranger, kStranger, testing::patternBytes(256 * 1024, id)));
    }
    return notes;
  });
}

// A burst of 1 kB notes, ten from each address, to a socket
// that never takes a connection.
TEST_F(DeliveryCrowdOnLan, NotesToAPcThatNeverAcceptsHoldNoRequestAndReachItWhenItAccepts) {
  playStranger("never accepts", StrangerInbox::Until::NeverAccepts, [](std::size_t address) {
    std::vector<NoteFrame> notes;
    for (std::uint32_t k = 0; k < 10; ++k) {
      const auto id = static_cast<std::uint32_t>(address * 100 + k + 1);
      notes.push_back(testing::makeNote(id, kStranger, kStranger, testing::patternBytes(1024, id)));
    }
    return notes;
  });
}

}  // namespace
}  // namespace quorix::server

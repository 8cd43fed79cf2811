// The peers of the real QuorixServer on the simulated LAN, as the server's
// LAN tests play them: client PCs that announce themselves and take notes on
// their message sockets, single requests and their replies, a crowd of
// addresses on one PC with a thread each, a bystander that asks for the
// version again and again, and the figures the tests read off the server
// process. Every wait here is bounded; a helper that runs "from the calling
// thread" expects that thread to be in the PC's network namespace already.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Platform/lan/lan_harness.h"
#include "Platform/network/socket.h"
#include "Platform/network/wake_signal.h"
#include "Platform/testing/lan_scale.h"
#include "Server/Windows/QuorixServer/testing/relay_fixture.h"

namespace quorix::server::testing {

using LanClock = std::chrono::steady_clock;

// The PC the server runs in, in the server's LAN tests.
inline constexpr const char* kLanServerPc = "qxsrv";
// A crowd PC's own addresses: 198.18.0.100 upwards (at most 151).
inline constexpr std::uint32_t kFirstCrowdAddress = 0xC6120064;
inline constexpr std::size_t kMostCrowdAddresses = 151;

// With QUORIX_LAN_FULL_SCALE=1 the tests run each scenario at the scale its
// fault was measured at (sizes, rates, seconds of watching); otherwise at a
// smaller scale that still shows the fault.
using quorix::testing::lanFullScale;
template <typename T>
T quickOrFullScale(T quick, T full) {
  return lanFullScale() ? full : quick;
}

std::chrono::milliseconds millisecondsSince(LanClock::time_point start);

// Why a LAN test cannot run here (no root, no network namespaces, or fewer
// descriptors than it needs, which the server it starts inherits); empty
// when it can.
std::string whyLanTestCannotRun(rlim_t descriptorsNeeded = 0);

// A number field of /proc/<pid>/status ("Threads", "VmRSS" and "VmHWM" in
// kB); -1 when it cannot be read.
long processStatusField(pid_t pid, const std::string& field);

// The crowd address number i (0 is 198.18.0.100).
std::uint32_t crowdAddress(std::size_t i);
// Gives the PC count more addresses, all on its one link; false, with why,
// when ip refused.
bool addCrowdAddresses(const lan::SimulatedLan& lan, const std::string& pc, std::size_t count, std::string& why);

// "<the PC's server folder>/data/quorixdb": the server's own folder.
std::string serverDatabaseFolder(const lan::SimulatedLan& lan, const std::string& serverPc = kLanServerPc);
// The text of one of the server's logs ("error.log"); empty when missing.
std::string readServerLog(const lan::SimulatedLan& lan, const std::string& name,
                          const std::string& serverPc = kLanServerPc);
// Writes the server's qxserver.conf: its folders where the server itself
// would put them, then the lines given.
void writeServerConfiguration(const lan::SimulatedLan& lan, const std::string& moreLines = "",
                              const std::string& serverPc = kLanServerPc);

// One request from the calling thread, from the local address (kAnyAddress:
// the PC's own): sends it, ends its side, returns the whole reply; {0xEE}
// when it could not connect.
Bytes exchangeFrom(std::uint32_t local, std::uint32_t server, const Bytes& request,
                   std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
// A connection to the server's request port from one of the PC's own
// addresses, made on a thread inside the PC; invalid when it fails.
platform::Socket connectFromAddress(const lan::SimulatedLan& lan, const std::string& pc, std::uint32_t local,
                                    std::uint32_t server);

// CLI_FINDSERVER from a PC's client port to the server (or to every PC when
// server is kLimitedBroadcast); true once SERVER_REPLY came within timeout.
bool announceFromPort(const platform::Socket& clientPort, std::uint32_t server,
                      std::chrono::milliseconds timeout = std::chrono::seconds(20));

// A client's message socket on port 6504 of the PC.
std::unique_ptr<MessageSocket> startMessageSocket(const lan::SimulatedLan& lan, const std::string& pc);

// The note ids among what a message socket received.
std::vector<std::uint32_t> receivedNoteIds(const MessageSocket& socket);
// Waits until the note with the id has arrived whole; false when it had not
// within the timeout.
bool waitForNote(const MessageSocket& socket, std::uint32_t noteId, std::chrono::milliseconds timeout);

// One thread per crowd address, in the crowd PC's namespace, each running
// the body with its address until the body returns; stop() raises the
// crowd's stop signal and joins them (the destructor too).
class AddressCrowd {
 public:
  using Body = std::function<void(std::uint32_t address, std::size_t index)>;
  AddressCrowd(const lan::SimulatedLan& lan, std::string pc) : lan_(lan), pc_(std::move(pc)) {}
  ~AddressCrowd() { stop(); }
  AddressCrowd(const AddressCrowd&) = delete;
  AddressCrowd& operator=(const AddressCrowd&) = delete;

  void start(std::size_t addresses, Body body);
  // Waits for every thread to end on its own.
  void join();
  void stop();
  const platform::WakeSignal& stopping() const { return stop_; }

 private:
  const lan::SimulatedLan& lan_;
  std::string pc_;
  platform::WakeSignal stop_;
  std::vector<std::thread> threads_;
};

// What a bystander saw asking for the version one request after another.
struct VersionSeconds {
  std::vector<bool> good;  // per second: one was answered within a second
  std::size_t asked = 0;
  std::size_t answered = 0;
  std::chrono::milliseconds slowest{0};

  long goodSeconds() const;
  // One letter a second: + answered within a second, . not.
  std::string secondsLine() const;
};
// GETVERSION from the calling thread, one after another (each starting at
// least 50 ms after the one before) for the seconds given, each waiting at
// most timeout for its reply.
VersionSeconds askVersionsFor(std::uint32_t server, int seconds,
                              std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));

// What a bystander PC saw while it was watched: its GETVERSION, second by
// second; its notes to another PC, each until the server had taken it (its
// request ended) and until it arrived; and the server's most threads and
// memory meanwhile.
struct BystanderWatch {
  VersionSeconds versions;
  std::vector<std::chrono::milliseconds> noteLatencies;  // 20 s for a note that did not arrive
  std::vector<std::chrono::milliseconds> noteTaken;
  std::size_t notesSent = 0;
  std::size_t notesRefused = 0;  // the server did not take the note as a client's
  long mostThreads = 0;
  long mostRssKb = 0;  // VmRSS

  std::chrono::milliseconds slowestNote() const;
  std::chrono::milliseconds medianNote() const;
  // Each note as "taken/arrived" in ms.
  std::string notesLine() const;
};

// What the LAN tests of the server share as fixtures: the LAN, the server
// process, the client ports (6503) and message sockets (6504) of the PCs.
class LanPeers {
 public:
  ~LanPeers();

  // Builds the LAN of the PCs (the server's among them) and opens the
  // client port of each of clientPorts; false, with why, on failure.
  bool buildLan(const std::vector<std::string>& pcs, const std::vector<std::string>& clientPorts, std::string& why);
  // Starts QuorixServer in kLanServerPc with the configuration lines given
  // and waits until it serves; false, with why, when it did not.
  bool startServer(const std::string& moreLines, std::string& why);
  // Stops the message sockets, then the server, then the LAN.
  void tearDownPeers();

  std::uint32_t serverAddress() const { return lan_->pc(kLanServerPc).address; }
  std::string log(const std::string& name) const { return readServerLog(*lan_, name); }
  std::string unsentFolder() const { return serverDatabaseFolder(*lan_) + "/UnSentMsg"; }

  // Waits on the PC's client port until a datagram is the code.
  bool receive(const std::string& pc, std::uint16_t code, std::chrono::milliseconds timeout);
  // CLI_FINDSERVER from the PC, to the server; true once it was answered.
  bool announce(const std::string& pc, std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // The same broadcast to every PC, as a client looks for its server.
  bool announceToAll(const std::string& pc, std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // The PC's client starts: its message socket listens on 6504 (throws
  // when it cannot listen).
  MessageSocket& startClient(const std::string& pc);
  // One request from the PC: sends bytes, ends its side, returns the reply.
  Bytes exchange(const std::string& pc, const Bytes& request);

  // Watches the PC from for seconds from its first GETVERSION on: its
  // GETVERSION one after another, a note of 2,000 bytes from it to the PC
  // to (whose client runs) every 1.5 s, ids from firstNoteId on, each
  // waited for until it arrives (at most 20 s), and the server's threads
  // and memory every 100 ms. Once the watch has begun, begun() runs on the
  // calling thread.
  BystanderWatch watchBystander(int seconds, const std::string& from, const std::string& to,
                                const std::function<void()>& begun, std::uint32_t firstNoteId = 1);
  // SIGTERM to the server: how long until it had ended (10 s when it had
  // not), and its exit status (-1 when it had not ended). The server is
  // gone afterwards either way.
  std::chrono::milliseconds terminateServer(int& status);

 protected:
  std::unique_ptr<lan::SimulatedLan> lan_;
  std::unique_ptr<lan::LanProcess> server_;
  std::map<std::string, platform::Socket> datagrams_;
  std::map<std::string, std::unique_ptr<MessageSocket>> clients_;
};

}  // namespace quorix::server::testing

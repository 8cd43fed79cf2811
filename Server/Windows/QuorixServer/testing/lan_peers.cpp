#include "Server/Windows/QuorixServer/testing/lan_peers.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/network/datagram.h"
#include "Platform/network/tcp_stream.h"
#include "Platform/testing/descriptor_limit.h"
#include "Platform/testing/eventually.h"
#include "Server/Windows/QuorixServer/testing/lan_server.h"
#include "Server/Windows/QuorixServer/testing/server_test_support.h"

namespace quorix::server::testing {

using namespace std::chrono_literals;
using platform::Socket;

std::chrono::milliseconds millisecondsSince(LanClock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(LanClock::now() - start);
}

std::string whyLanTestCannotRun(rlim_t descriptorsNeeded) {
  if (std::string why = lan::SimulatedLan::unavailableReason(); !why.empty()) return why;
  if (descriptorsNeeded == 0) return {};
  return quorix::testing::allowDescriptors(descriptorsNeeded);
}

long processStatusField(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
  }
  return -1;
}

std::uint32_t crowdAddress(std::size_t i) { return kFirstCrowdAddress + static_cast<std::uint32_t>(i); }

bool addCrowdAddresses(const lan::SimulatedLan& lan, const std::string& pc, std::size_t count, std::string& why) {
  if (count > kMostCrowdAddresses) {
    why = "at most " + std::to_string(kMostCrowdAddresses) + " crowd addresses";
    return false;
  }
  const std::string batch = lan.workFolder() + "/" + pc + "-addresses";
  {
    std::ofstream out(batch);
    for (std::size_t i = 0; i < count; ++i) {
      out << "addr add " << platform::formatDotted(crowdAddress(i)) << "/24 dev eth0\n";
    }
  }
  std::string output;
  if (lan::runCommand({"ip", "-n", lan.pc(pc).netns, "-batch", batch}, &output) == 0) return true;
  why = "ip refused the addresses of " + pc + ": " + output;
  return false;
}

std::string serverDatabaseFolder(const lan::SimulatedLan& lan, const std::string& serverPc) {
  return lanServerFolder(lan, serverPc) + "/data/quorixdb";
}

std::string readServerLog(const lan::SimulatedLan& lan, const std::string& name, const std::string& serverPc) {
  return readText(serverDatabaseFolder(lan, serverPc) + "/log/" + name);
}

void writeServerConfiguration(const lan::SimulatedLan& lan, const std::string& moreLines,
                              const std::string& serverPc) {
  const std::string sys = lanServerFolder(lan, serverPc) + "/sys";
  std::filesystem::create_directories(sys);
  writeText(sys + "/qxserver.conf",
            "LogPath=c:\\quorixdb\\log\n\nDatabasePath=c:\\quorixdb\\db\\\n\nQuorixdatabasePath=c:\\quorixdb\n\n" +
                moreLines);
}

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

Socket connectFromAddress(const lan::SimulatedLan& lan, const std::string& pc, std::uint32_t local,
                          std::uint32_t server) {
  return lan.runIn(pc, [&] {
    Socket socket;
    if (!platform::connectTcpFrom(local, {server, kServerTcpPort}, 5000ms, socket).ok()) return Socket{};
    return socket;
  });
}

bool announceFromPort(const Socket& clientPort, std::uint32_t server, std::chrono::milliseconds timeout) {
  return platform::sendDatagram(clientPort, {server, kServerUdpPort}, codeBytes(CLI_FINDSERVER)).ok() &&
         receiveCode(clientPort, SERVER_REPLY, timeout);
}

std::unique_ptr<MessageSocket> startMessageSocket(const lan::SimulatedLan& lan, const std::string& pc) {
  Socket listener = lan.runIn(pc, [] { return openTestListener({platform::kAnyAddress, kClientTcpPort}); });
  if (!listener.valid()) return nullptr;
  return std::make_unique<MessageSocket>(std::move(listener));
}

std::vector<std::uint32_t> receivedNoteIds(const MessageSocket& socket) {
  std::vector<std::uint32_t> ids;
  for (const Bytes& bytes : socket.received()) {
    DeliveredNote note;
    if (decodeDeliveredNote(bytes, note)) ids.push_back(note.noteId);
  }
  return ids;
}

bool waitForNote(const MessageSocket& socket, std::uint32_t noteId, std::chrono::milliseconds timeout) {
  return quorix::testing::eventually(
      [&] {
        const std::vector<std::uint32_t> ids = receivedNoteIds(socket);
        return std::find(ids.begin(), ids.end(), noteId) != ids.end();
      },
      timeout, 5ms);
}

void AddressCrowd::start(std::size_t addresses, Body body) {
  const std::string netns = lan_.pc(pc_).netns;
  for (std::size_t i = 0; i < addresses; ++i) {
    threads_.emplace_back([netns, body, i] {
      if (lan::SimulatedLan::enterNetworkNamespace(netns)) body(crowdAddress(i), i);
    });
  }
}

void AddressCrowd::join() {
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}

void AddressCrowd::stop() {
  stop_.raise();
  join();
}

long VersionSeconds::goodSeconds() const { return std::count(good.begin(), good.end(), true); }

std::string VersionSeconds::secondsLine() const {
  std::string line;
  for (const bool each : good) line += each ? '+' : '.';
  return line;
}

// A GETVERSION starts at most this often.
constexpr std::chrono::milliseconds kVersionPace{50};

VersionSeconds askVersionsFor(std::uint32_t server, int seconds, std::chrono::milliseconds timeout) {
  VersionSeconds seen;
  seen.good.assign(static_cast<std::size_t>(seconds), false);
  const auto start = LanClock::now();
  for (;;) {
    const auto asked = LanClock::now();
    if (asked - start >= std::chrono::seconds(seconds)) break;
    ++seen.asked;
    const bool ok = exchangeFrom(platform::kAnyAddress, server, codeBytes(GETVERSION), timeout) == Bytes{0x00, 0x01};
    const auto answeredAt = LanClock::now();
    const auto latency = std::chrono::duration_cast<std::chrono::milliseconds>(answeredAt - asked);
    if (ok) {
      ++seen.answered;
      seen.slowest = std::max(seen.slowest, latency);
      // The second the answer came in, not the one the pause below ends in.
      const auto second = std::chrono::duration_cast<std::chrono::seconds>(answeredAt - start).count();
      if (latency <= 1000ms && second < seconds) seen.good[static_cast<std::size_t>(second)] = true;
    }
    // Paced, so that the watch is a bystander's steady asking rather than a
    // load of its own: the answers still show every second of the watch.
    std::this_thread::sleep_until(asked + kVersionPace);
  }
  return seen;
}

std::chrono::milliseconds BystanderWatch::slowestNote() const {
  return noteLatencies.empty() ? 0ms : *std::max_element(noteLatencies.begin(), noteLatencies.end());
}

std::chrono::milliseconds BystanderWatch::medianNote() const {
  if (noteLatencies.empty()) return 0ms;
  std::vector<std::chrono::milliseconds> sorted = noteLatencies;
  std::sort(sorted.begin(), sorted.end());
  return sorted[sorted.size() / 2];
}

std::string BystanderWatch::notesLine() const {
  std::string line;
  for (std::size_t i = 0; i < noteLatencies.size(); ++i) {
    line += (i == 0 ? "" : " ") + std::to_string(noteTaken[i].count()) + "/" + std::to_string(noteLatencies[i].count());
  }
  return line;
}

LanPeers::~LanPeers() { tearDownPeers(); }

BystanderWatch LanPeers::watchBystander(int seconds, const std::string& from, const std::string& to,
                                        const std::function<void()>& begun, std::uint32_t firstNoteId) {
  BystanderWatch watched;
  const pid_t pid = server_->pid();
  const std::uint32_t server = serverAddress();
  const std::string fromNetns = lan_->pc(from).netns;
  MessageSocket& recipient = *clients_.at(to);
  platform::WakeSignal paused;  // never raised: the pauses between notes and samples
  std::atomic<LanClock::rep> startedAt{0};
  std::thread versions([&] {
    if (!lan::SimulatedLan::enterNetworkNamespace(fromNetns)) return;
    startedAt = LanClock::now().time_since_epoch().count();
    watched.versions = askVersionsFor(server, seconds);
  });
  if (!quorix::testing::eventually([&] { return startedAt.load() != 0; }, 20s)) {
    versions.join();
    return watched;
  }
  const auto end = LanClock::time_point(LanClock::duration(startedAt.load())) + std::chrono::seconds(seconds);
  std::thread sampler([&] {
    while (LanClock::now() < end) {
      watched.mostThreads = std::max(watched.mostThreads, processStatusField(pid, "Threads"));
      watched.mostRssKb = std::max(watched.mostRssKb, processStatusField(pid, "VmRSS"));
      (void)platform::waitReadable(paused.fd(), nullptr, 100ms);
    }
  });
  std::thread notes([&] {
    if (!lan::SimulatedLan::enterNetworkNamespace(fromNetns)) return;
    for (std::uint32_t id = firstNoteId; LanClock::now() < end; ++id) {
      const auto sent = LanClock::now();
      const Bytes reply =
          exchangeFrom(platform::kAnyAddress, server, senderBytes(MESSAGE, makeNote(id, from, to, patternBytes(2000, id))),
                       20'000ms);
      watched.noteTaken.push_back(millisecondsSince(sent));
      ++watched.notesSent;
      watched.notesRefused += !reply.empty();
      watched.noteLatencies.push_back(waitForNote(recipient, id, 20s) ? millisecondsSince(sent) : 20'000ms);
      (void)platform::waitReadable(paused.fd(), nullptr, 1500ms);
    }
  });
  begun();
  versions.join();
  notes.join();
  sampler.join();
  return watched;
}

std::chrono::milliseconds LanPeers::terminateServer(int& status) {
  const auto signalled = LanClock::now();
  server_->sendSignal(SIGTERM);
  status = -1;
  const bool ended = server_->waitForExit(10s, status);
  const std::chrono::milliseconds took = ended ? millisecondsSince(signalled) : 10'000ms;
  server_.reset();
  return took;
}

bool LanPeers::buildLan(const std::vector<std::string>& pcs, const std::vector<std::string>& clientPorts,
                        std::string& why) {
  lan_ = lan::SimulatedLan::create(pcs, why);
  if (!lan_) return false;
  for (const std::string& pc : clientPorts) {
    datagrams_[pc] = openClientPort(*lan_, pc);
    if (!datagrams_[pc].valid()) {
      why = "the client port of " + pc + " did not open";
      return false;
    }
  }
  return true;
}

bool LanPeers::startServer(const std::string& moreLines, std::string& why) {
  writeServerConfiguration(*lan_, moreLines);
  server_ = startLanServer(*lan_, kLanServerPc, why);
  return server_ != nullptr;
}

void LanPeers::tearDownPeers() {
  for (auto& [name, socket] : clients_) socket->stop();
  server_.reset();
  clients_.clear();
  datagrams_.clear();
  lan_.reset();
}

bool LanPeers::receive(const std::string& pc, std::uint16_t code, std::chrono::milliseconds timeout) {
  return receiveCode(datagrams_.at(pc), code, timeout);
}

bool LanPeers::announce(const std::string& pc, std::chrono::milliseconds timeout) {
  return announceFromPort(datagrams_.at(pc), serverAddress(), timeout);
}

bool LanPeers::announceToAll(const std::string& pc, std::chrono::milliseconds timeout) {
  return announceFromPort(datagrams_.at(pc), platform::kLimitedBroadcast, timeout);
}

MessageSocket& LanPeers::startClient(const std::string& pc) {
  std::unique_ptr<MessageSocket> socket = startMessageSocket(*lan_, pc);
  // A test cannot go on without it; GoogleTest reports the throw as its failure.
  if (!socket) throw std::runtime_error("the message socket of " + pc + " did not open");
  clients_[pc] = std::move(socket);
  return *clients_.at(pc);
}

Bytes LanPeers::exchange(const std::string& pc, const Bytes& request) {
  return exchangeWithServer(*lan_, kLanServerPc, pc, request);
}

}  // namespace quorix::server::testing

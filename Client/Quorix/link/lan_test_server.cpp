#include "Client/Quorix/link/lan_test_server.h"

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/network/datagram.h"
#include "Platform/network/tcp_listener.h"
#include "Platform/network/tcp_stream.h"
#include "Platform/testing/eventually.h"

namespace quorix::client::testing {

using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds kKeepAliveEvery = 1s;

}  // namespace

LanTestServer::LanTestServer(const lan::SimulatedLan& lan, const std::string& pc, bool answering)
    : lan_(lan), pc_(pc), answering_(answering) {
  lan.runIn(pc, [this] {
    (void)platform::openDatagramSocket({platform::kAnyAddress, kServerUdpPort}, true, udp_);
    (void)platform::openListener({platform::kAnyAddress, kServerTcpPort}, 16, listener_);
  });
  if (!ready()) return;
  udpThread_ = std::thread([this] { serveDatagrams(); });
  tcpThread_ = std::thread([this] { collectConnections(); });
}

LanTestServer::~LanTestServer() {
  wake_.raise();
  if (udpThread_.joinable()) udpThread_.join();
  if (tcpThread_.joinable()) tcpThread_.join();
}

void LanTestServer::send(std::uint32_t client, const Bytes& bytes) {
  (void)platform::sendDatagram(udp_, {client, kClientUdpPort}, bytes);
}

void LanTestServer::sendCode(std::uint32_t client, std::uint16_t code) {
  Bytes bytes(2);
  storeU16(bytes.data(), code);
  send(client, bytes);
}

bool LanTestServer::forgeAddress(std::uint32_t address) {
  const std::string netns = lan_.pc(pc_).netns;
  // arp_ignore 1: ARP is answered only for addresses of the device asked,
  // never for one on loopback; arp_announce 2: the PC's own ARP requests
  // name its LAN address, never the forged one.
  if (lan::runCommand({"ip", "-n", netns, "addr", "add", platform::formatDotted(address) + "/32", "dev", "lo"}) != 0 ||
      lan::runCommand({"ip", "netns", "exec", netns, "sysctl", "-q", "-w", "net.ipv4.conf.all.arp_ignore=1",
                       "net.ipv4.conf.all.arp_announce=2"}) != 0) {
    return false;
  }
  return lan_.runIn(pc_, [&] { return platform::openDatagramSocket({address, 0}, false, forged_).ok(); });
}

void LanTestServer::sendForgedCode(std::uint32_t client, std::uint16_t code) {
  Bytes bytes(2);
  storeU16(bytes.data(), code);
  (void)platform::sendDatagram(forged_, {client, kClientUdpPort}, bytes);
}

bool LanTestServer::sendToMessageSocket(std::uint32_t client, const Bytes& bytes) {
  return lan_.runIn(pc_, [&] {
    platform::Socket socket;
    // The client listens once it has started; keep trying for a while.
    if (!quorix::testing::eventually([&] { return platform::connectTcp({client, kClientTcpPort}, 1s, socket).ok(); },
                                     30s, 100ms)) {
      return false;
    }
    const bool sent = platform::sendAll(socket, bytes.data(), bytes.size()).ok();
    socket.shutdownAndClose();
    return sent;
  });
}

// Both send under the lock, so that no SERVERUP of a keep-alive under way
// can follow the SERVERDOWN.
void LanTestServer::goDown() {
  std::unique_lock lock(mutex_);
  answering_ = false;
  closing_.raise();
  arrived_.wait(lock, [this] { return listenerClosed_ || !tcpThread_.joinable(); });
  // Every later connection to the request port is refused.
  for (const std::uint32_t client : clients_) sendCode(client, SERVERDOWN);
}

void LanTestServer::keepAlive() {
  std::lock_guard lock(mutex_);
  if (!answering_) return;
  for (const std::uint32_t client : clients_) sendCode(client, SERVERUP);
}

void LanTestServer::serveDatagrams() {
  auto nextBeat = std::chrono::steady_clock::now() + kKeepAliveEvery;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(nextBeat - std::chrono::steady_clock::now());
    const platform::WaitOutcome outcome = platform::waitReadable(udp_.fd(), &wake_, std::max(left, 0ms));
    if (outcome == platform::WaitOutcome::Woken) return;
    if (std::chrono::steady_clock::now() >= nextBeat) {
      keepAlive();
      nextBeat = std::chrono::steady_clock::now() + kKeepAliveEvery;
    }
    if (outcome != platform::WaitOutcome::Readable) continue;
    std::uint8_t buffer[16];
    platform::ReceivedDatagram datagram;
    if (!platform::receiveDatagram(udp_, buffer, datagram).ok() || datagram.size != 2) continue;
    if (loadU16(buffer) != CLI_FINDSERVER) continue;
    std::lock_guard lock(mutex_);
    if (!answering_) continue;
    clients_.insert(datagram.source.address);
    sendCode(datagram.source.address, SERVER_REPLY);
  }
}

void LanTestServer::collectConnections() {
  collectUntilClosing();
  {
    std::lock_guard lock(mutex_);
    listener_.close();
    listenerClosed_ = true;
  }
  arrived_.notify_all();
}

void LanTestServer::collectUntilClosing() {
  std::vector<std::size_t> ready;
  for (;;) {
    const platform::WaitOutcome outcome =
        platform::waitAnyReadable({listener_.fd(), closing_.fd()}, &wake_, std::chrono::hours(1), ready);
    if (outcome == platform::WaitOutcome::TimedOut) continue;
    if (outcome != platform::WaitOutcome::Readable || closing_.raised()) return;
    platform::Socket connection;
    platform::Ipv4Endpoint peer;
    int error = 0;
    if (platform::acceptConnection(listener_, connection, peer, error) != platform::AcceptCode::Accepted) continue;
    Bytes all;
    std::uint8_t byte = 0;
    while (platform::receiveExact(connection, &byte, 1, 5s).ok()) {
      all.push_back(byte);
      if (all.size() == 2 && loadU16(all.data()) == GETVERSION) break;  // a question: no more follows
    }
    if (all.size() == 2 && loadU16(all.data()) == GETVERSION) {
      std::lock_guard lock(mutex_);
      ++versionQuestions_;
      if (answering_) (void)platform::sendAll(connection, kServerVersionBytes, sizeof kServerVersionBytes, 5s);
      connection.shutdownAndClose();
      continue;
    }
    {
      std::lock_guard lock(mutex_);
      if (all.size() >= 2 && loadU16(all.data()) == STATUS_POLL) {
        ++pollAnswers_;
      } else {
        connections_.push_back(std::move(all));
      }
    }
    arrived_.notify_all();
  }
}

int LanTestServer::pollAnswers() {
  std::lock_guard lock(mutex_);
  return pollAnswers_;
}

int LanTestServer::versionQuestions() {
  std::lock_guard lock(mutex_);
  return versionQuestions_;
}

bool LanTestServer::pollUntilAnswered(std::uint32_t client, bool announce, std::chrono::milliseconds timeout) {
  const int before = pollAnswers();
  return quorix::testing::eventually(
      [&] {
        if (announce) sendCode(client, SERVERUP);
        sendCode(client, STATUS_POLL);
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, 500ms, [&] { return pollAnswers_ > before; });
      },
      timeout, 1ms);
}

bool LanTestServer::next(std::uint16_t& code, Bytes& payload, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  if (!arrived_.wait_for(lock, timeout, [this] { return !connections_.empty(); })) return false;
  const Bytes all = std::move(connections_.front());
  connections_.pop_front();
  if (all.size() < 6 || loadU32(all.data() + 2) != all.size() - 6) return false;
  code = loadU16(all.data());
  payload.assign(all.begin() + 6, all.end());
  return true;
}

}  // namespace quorix::client::testing

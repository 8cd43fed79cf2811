#include "Server/Windows/QuorixServer/testing/busy_workers.h"

#include <sys/socket.h>

#include <deque>
#include <vector>

#include "Common/byte_codec.h"
#include "Common/inventory_buffer.h"
#include "Common/wire_codes.h"
#include "Platform/network/datagram.h"
#include "Platform/network/socket.h"
#include "Platform/network/tcp_stream.h"
#include "Platform/testing/eventually.h"
#include "Server/Windows/QuorixQuery/testing/machine_fixture.h"

namespace quorix::server::testing {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr std::uint16_t kServerPort = kServerTcpPort;
// The least the system keeps for a receive buffer.
constexpr int kTinyReceiveBuffer = 1024;

// The PC's inventory, as near the largest an inventory may be as its
// software list makes it.
Bytes largeInventory(const std::string& pc, const std::string& address) {
  query::testing::TestMachine machine;
  machine.computerName = pc;
  machine.ipAddress = address;
  Bytes inventory = query::testing::BuildInventoryBuffer(machine);
  for (int title = 0; inventory.size() < kMaxInventoryBufferBytes - 200; ++title) {
    machine.software.push_back("Office suite component " + std::to_string(title) + " of the standard install");
    inventory = query::testing::BuildInventoryBuffer(machine);
  }
  if (inventory.size() > kMaxInventoryBufferBytes) {
    machine.software.pop_back();
    inventory = query::testing::BuildInventoryBuffer(machine);
  }
  return inventory;
}

// Every byte of the server's reply to request, read to its end.
Bytes exchange(std::uint32_t server, const Bytes& request) {
  Bytes reply;
  platform::Socket socket;
  if (!platform::connectTcp({server, kServerPort}, 5000ms, socket).ok()) return reply;
  if (!platform::sendAll(socket, request.data(), request.size(), 5000ms).ok()) return reply;
  platform::shutdownSending(socket);
  std::uint8_t piece[4096];
  for (int reads = 0; reads < 100'000; ++reads) {
    std::size_t got = 0;
    const platform::NetStatus status = platform::receiveExact(socket, piece, sizeof piece, 10'000ms, &got);
    reply.insert(reply.end(), piece, piece + got);
    if (!status.ok()) break;
  }
  return reply;
}

// CLI_FINDSERVER from the PC's client port; true once SERVER_REPLY came.
bool announce(std::uint32_t server) {
  platform::Socket port;
  if (!platform::openDatagramSocket({platform::kAnyAddress, kClientUdpPort}, true, port).ok()) return false;
  ByteWriter code;
  code.writeU16(CLI_FINDSERVER);
  if (!platform::sendDatagram(port, {server, kServerUdpPort}, code.bytes()).ok()) return false;
  const Clock::time_point deadline = Clock::now() + 20s;
  while (Clock::now() < deadline) {
    if (platform::waitReadable(port.fd(), nullptr, 1000ms) != platform::WaitOutcome::Readable) continue;
    std::uint8_t bytes[16];
    platform::ReceivedDatagram datagram;
    if (platform::receiveDatagram(port, bytes, datagram).ok() && datagram.size == 2 && loadU16(bytes) == SERVER_REPLY) {
      return true;
    }
  }
  return false;
}

Bytes machineInfoRequest(const std::string& name) {
  ByteWriter w;
  w.writeU16(MACHINE_INFO);
  (void)w.writeString16(name);
  return w.take();
}

}  // namespace

BusyWorkers::BusyWorkers(const lan::SimulatedLan& lan, const std::string& serverPc, const std::string& pc)
    : lan_(lan), serverPc_(serverPc), pc_(pc) {}

bool BusyWorkers::start(std::string& why) {
  const std::uint32_t server = lan_.pc(serverPc_).address;
  ByteWriter head;
  head.writeU16(SYSTEM_INFO);
  Bytes upload = head.take();
  const Bytes inventory = largeInventory(pc_, lan_.pc(pc_).dotted);
  upload.insert(upload.end(), inventory.begin(), inventory.end());
  // The PC announces itself, so that the server lists it and files its
  // inventory; the record is written before the server closes the upload's
  // connection.
  replySize_ = lan_.runIn(pc_, [&] {
    if (!announce(server)) return std::size_t{0};
    (void)exchange(server, upload);
    return exchange(server, machineInfoRequest(pc_)).size();
  });
  if (replySize_ < inventory.size()) {
    why = "the server answers " + std::to_string(replySize_) + " bytes for " + pc_ + ", not its inventory";
    return false;
  }
  holder_ = std::thread([this] {
    if (lan::SimulatedLan::enterNetworkNamespace(lan_.pc(pc_).netns)) hold();
  });
  if (!quorix::testing::eventually([&] { return opened_.load() >= kConnections || stop_.raised(); }, 60s)) {
    why = std::to_string(opened_.load()) + " of " + std::to_string(kConnections) + " connections opened";
    return false;
  }
  return opened_.load() >= kConnections;
}

void BusyWorkers::stop() {
  stop_.raise();
  if (holder_.joinable()) holder_.join();
}

void BusyWorkers::hold() {
  const std::uint32_t server = lan_.pc(serverPc_).address;
  const Bytes request = machineInfoRequest(pc_);
  struct Held {
    platform::Socket socket;
    Clock::time_point since;
  };
  std::deque<Held> held;
  const auto open = [&] {
    Held one{platform::Socket(), Clock::now()};
    if (!platform::connectTcpReceivingLittle({server, kServerPort}, kTinyReceiveBuffer, 5000ms, one.socket).ok()) {
      return false;
    }
    if (!platform::sendAll(one.socket, request.data(), request.size(), 5000ms).ok()) return false;
    held.push_back(std::move(one));
    return true;
  };
  const Clock::time_point deadline = Clock::now() + std::chrono::minutes(3);
  int failures = 0;
  while (held.size() < kConnections && failures < 100 && !stop_.raised() && Clock::now() < deadline) {
    if (open()) {
      ++opened_;
    } else {
      ++failures;
    }
  }
  if (held.empty()) return;
  // The oldest are opened again as they come to the end of their hold.
  while (!stop_.raised() && Clock::now() < deadline) {
    const auto due = held.front().since + kHeldFor;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now());
    if (platform::waitReadable(stop_.fd(), nullptr, std::max(wait, 0ms)) == platform::WaitOutcome::Readable) break;
    while (!held.empty() && held.front().since + kHeldFor <= Clock::now()) held.pop_front();
    while (held.size() < kConnections && !stop_.raised() && open()) {
    }
  }
}

}  // namespace quorix::server::testing

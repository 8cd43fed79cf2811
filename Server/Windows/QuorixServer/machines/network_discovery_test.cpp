#include "Server/Windows/QuorixServer/machines/network_discovery.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/network/datagram.h"
#include "Platform/files/paths.h"
#include "Platform/network/wake_signal.h"
#include "Server/Windows/QuorixQuery/testing/machine_fixture.h"
#include "Server/Windows/QuorixServer/machines/ping.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/config/server_settings.h"
#include "Server/Windows/QuorixServer/testing/server_test_support.h"
#include "Server/Windows/QuorixServer/machines/system_list.h"
#include "Server/Windows/QuorixServer/machines/system_list_loader.h"
#include "Server/Windows/QuorixServer/testing/relay_fixture.h"

namespace quorix::server {
namespace {

using testing::RelayEnvironment;
using Kind = NetworkResource::Kind;

IpAddress dotted(const char* text) {
  IpAddress address;
  EXPECT_TRUE(IpAddress::fromDotted(text, address));
  return address;
}

struct Sent {
  std::uint16_t code;
  IpAddress address;
  friend bool operator==(const Sent&, const Sent&) = default;
};

// A fixed network: names with their addresses and ping answers, a record of
// every ping and datagram, and the database folder loaded through the real
// loader. Every pause is zero.
class FakeNetwork {
 public:
  struct Machine {
    std::vector<IpAddress> addresses;
    std::uint16_t pingAnswer;
  };

  std::vector<NetworkResource> walk;
  std::map<std::string, Machine> machines;
  std::function<void(IpAddress)> onPing;

  DiscoveryServices services(ServerContext& context) {
    DiscoveryServices s;
    s.enumerateNetwork = [this] {
      ++walks;
      return walk;
    };
    s.resolve = [this](const std::string& name, std::vector<IpAddress>& addresses) {
      const auto found = machines.find(name);
      if (found == machines.end()) return false;
      addresses = found->second.addresses;
      return true;
    };
    s.ping = [this](IpAddress address, std::stop_token) {
      if (onPing) onPing(address);
      for (const auto& [name, machine] : machines) {
        if (machine.addresses.front() == address) return machine.pingAnswer;
      }
      return kPingNoAnswer;
    };
    s.sendToClient = [this](std::uint16_t code, IpAddress address) {
      std::lock_guard<std::mutex> lock(mutex_);
      sent_.push_back({code, address});
    };
    s.uploadDatabase = [this, &context] {
      listedBeforeUpload = context.systems.namesText();
      passEndedBeforeUpload = context.state.firstDiscoveryPassEnded();
      ++uploads;
      UploadDBToSystemList(context);
    };
    s.afterEachMachine = std::chrono::milliseconds(0);
    s.afterEmptyWalk = std::chrono::milliseconds(0);
    return s;
  }

  std::vector<Sent> sent() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return sent_;
  }

  std::atomic<int> walks{0};
  std::atomic<int> uploads{0};
  std::string listedBeforeUpload;
  bool passEndedBeforeUpload = true;

 private:
  mutable std::mutex mutex_;
  std::vector<Sent> sent_;
};

void writeRecord(ServerContext& context, const std::string& file, const std::string& computer,
                 const std::string& address) {
  query::testing::TestMachine testMachine;
  testMachine.computerName = computer;
  testMachine.ipAddress = address;
  const std::vector<std::uint8_t> bytes = query::testing::BuildMachineRecordFile(testMachine);
  std::ofstream(platform::joinPath(context.settings.current().databasePath, file), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class Discovery : public ::testing::Test {
 protected:
  void SetUp() override {
    context().state.reset();  // the first pass has not ended
    network_.walk = {
        {Kind::Domain, "WORKGROUP", ""},
        {Kind::Server, "PC1", "reception"},
        {Kind::Server, "pc2", ""},
        {Kind::Server, "ghost", ""},  // does not resolve
        {Kind::Domain, "OFFICE", ""},
        {Kind::Server, "pc3", "printer room"},
    };
    network_.machines = {
        {"PC1", {{dotted("198.18.0.11"), dotted("10.1.0.11")}, kPingAnswered}},
        {"pc2", {{dotted("198.18.0.12")}, kPingNoAnswer}},
        {"pc3", {{dotted("198.18.0.13")}, kPingUnreachable}},
    };
    writeRecord(context(), "oldpc", "OldPC", "198.18.0.50");
    writeRecord(context(), "pc2", "pc2", "198.18.0.99");  // listed by discovery already: not loaded again
  }

  ServerContext& context() { return env_.context(); }

  RelayEnvironment env_;
  FakeNetwork network_;
};

TEST_F(Discovery, ListsEachMachineWithItsPingOutcomeAndPollsIt) {
  {
    context().discovery = network_.services(context());
    std::jthread thread([this](std::stop_token stop) { DiscoverNetwork(context(), stop); });
    ASSERT_TRUE(eventually([&] { return network_.walks >= 3; }));
  }
  // The first pass: the machines of the walk, then the database folder, then the mark.
  EXPECT_EQ(network_.listedBeforeUpload, "pc1;pc2;pc3;");
  EXPECT_FALSE(network_.passEndedBeforeUpload);
  EXPECT_TRUE(context().state.firstDiscoveryPassEnded());
  EXPECT_EQ(network_.uploads, 1);

  EXPECT_EQ(context().systems.namesText(), "oldpc;pc1;pc2;pc3;");
  const std::vector<SystemNode> nodes = context().systems.snapshot();
  ASSERT_EQ(nodes.size(), 4u);
  struct Expected {
    std::uint16_t state;
    std::vector<IpAddress> addresses;
    const char* domain;
    const char* comment;
  } expected[] = {
      {SYSTEM_PINGED, {dotted("198.18.0.50")}, "", ""},
      {SYSTEM_DOWN, {dotted("198.18.0.11"), dotted("10.1.0.11")}, "WORKGROUP", "reception"},
      {SYSTEM_PINGED, {dotted("198.18.0.12")}, "WORKGROUP", ""},
      {SYSTEM_PINGED, {dotted("198.18.0.13")}, "OFFICE", "printer room"},
  };
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    SCOPED_TRACE(nodes[i].sysname);
    EXPECT_EQ(nodes[i].state, expected[i].state);
    EXPECT_EQ(nodes[i].addresses, expected[i].addresses);
    EXPECT_EQ(nodes[i].domainname, expected[i].domain);
    EXPECT_EQ(nodes[i].comment, expected[i].comment);
  }

  // Every walk asks each listed machine for its status, then its inventory,
  // at its first address; the unresolved name gets nothing.
  const std::vector<Sent> sent = network_.sent();
  const std::vector<Sent> oneWalk = {
      {STATUS_POLL, dotted("198.18.0.11")}, {SYSTEM_INFO, dotted("198.18.0.11")},
      {STATUS_POLL, dotted("198.18.0.12")}, {SYSTEM_INFO, dotted("198.18.0.12")},
      {STATUS_POLL, dotted("198.18.0.13")}, {SYSTEM_INFO, dotted("198.18.0.13")},
  };
  ASSERT_GE(sent.size(), 3 * oneWalk.size());
  for (std::size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(sent[i], oneWalk[i % oneWalk.size()]) << i;
  EXPECT_NE(readText(context().settings.current().logPath + "server.log").find("Discovring domain::OFFICE:"),
            std::string::npos);
}

TEST_F(Discovery, LaterWalksFollowTheMachinesAndKeepTheirComments) {
  // A client that announced itself stays CLIENT_ALIVE while the next walk
  // asks it again; one that answers none of that walk's polls is taken for
  // gone by the walk after.
  InsertToSystemList(context(), "pc3", {dotted("198.18.0.13")}, CLIENT_ALIVE);
  std::stop_source stop;
  context().discovery = network_.services(context());
  network_.machines["pc3"].pingAnswer = kPingAnswered;
  std::vector<std::uint16_t> statesOfPc3;  // as each walk pings PC1, before it comes to pc3
  network_.onPing = [&](IpAddress address) {
    if (address != dotted("198.18.0.11")) return;
    const std::vector<SystemNode> nodes = context().systems.snapshot();
    for (const SystemNode& node : nodes) {
      if (node.sysname == "pc3") statesOfPc3.push_back(node.state);
    }
    if (network_.walks == 3) stop.request_stop();
  };
  DiscoverNetwork(context(), stop.get_token());
  EXPECT_EQ(statesOfPc3, (std::vector<std::uint16_t>{CLIENT_ALIVE, CLIENT_ALIVE, SYSTEM_DOWN}));
  const std::vector<SystemNode> nodes = context().systems.snapshot();
  ASSERT_EQ(nodes.size(), 4u);
  EXPECT_EQ(nodes[3].sysname, "pc3");
  EXPECT_EQ(nodes[3].state, SYSTEM_DOWN);
  EXPECT_EQ(nodes[3].comment, "");  // the node came first from the announcement
  EXPECT_EQ(nodes[3].domainname, "OFFICE");
  EXPECT_EQ(network_.uploads, 1);
}

// A running client answers each walk's polls; between the walk's ping and
// its answer the list still shows it running, so a machine status request
// in that moment never shows a running client as not running.
TEST_F(Discovery, ARunningClientStaysRunningWhileEachWalkAsksItAgain) {
  std::stop_source stop;
  DiscoveryServices services = network_.services(context());
  network_.machines["pc3"].pingAnswer = kPingAnswered;
  std::vector<std::uint16_t> statesWhenAsked;
  services.sendToClient = [&](std::uint16_t code, IpAddress address) {
    if (address != dotted("198.18.0.13") || code != STATUS_POLL) return;
    statesWhenAsked.push_back(context().systems.snapshot().back().state);
    if (network_.walks == 4) stop.request_stop();
    MarkClientRunning(context(), address);  // pc3's client answers
  };
  context().discovery = services;
  DiscoverNetwork(context(), stop.get_token());
  // The first walk finds it by its ping alone; from its first answer on it
  // is running at every moment.
  EXPECT_EQ(statesWhenAsked, (std::vector<std::uint16_t>{SYSTEM_DOWN, CLIENT_ALIVE, CLIENT_ALIVE, CLIENT_ALIVE}));
  EXPECT_EQ(context().systems.snapshot().back().state, CLIENT_ALIVE);
}

TEST_F(Discovery, AStopDuringTheFirstWalkStillEndsThePass) {
  std::stop_source stop;
  network_.onPing = [&](IpAddress) { stop.request_stop(); };
  context().discovery = network_.services(context());
  DiscoverNetwork(context(), stop.get_token());
  // The machine being pinged is listed; the walk goes no further and the
  // database folder is not loaded, but nobody waits for the pass for ever.
  EXPECT_EQ(context().systems.namesText(), "pc1;");
  EXPECT_EQ(network_.uploads, 0);
  EXPECT_TRUE(context().state.firstDiscoveryPassEnded());
}

TEST_F(Discovery, AnEmptyNetworkEndsThePassAndWaitsBeforeTheNextWalk) {
  network_.walk.clear();
  DiscoveryServices services = network_.services(context());
  services.afterEmptyWalk = std::chrono::hours(1);
  context().discovery = services;
  {
    std::jthread thread([&](std::stop_token stop) { DiscoverNetwork(context(), stop); });
    ASSERT_TRUE(context().state.waitForFirstDiscoveryPass());
    EXPECT_EQ(context().systems.namesText(), "oldpc;pc2;");
    EXPECT_EQ(network_.walks, 1);
  }  // the stop ends the pause at once
  EXPECT_EQ(network_.walks, 1);
  EXPECT_EQ(network_.uploads, 1);
}

TEST_F(Discovery, DefaultServicesPingAndPollOverLoopback) {
  platform::Socket client;
  platform::Ipv4Endpoint port;
  ASSERT_TRUE(platform::openDatagramSocket({platform::kLoopbackAddress, 0}, false, client).ok());
  ASSERT_TRUE(platform::localEndpoint(client, port).ok());
  context().endpoints.clientUdpPort = port.port;

  DiscoveryServices services = defaultDiscoveryServices(context());
  services.enumerateNetwork = [] { return std::vector<NetworkResource>{{Kind::Server, "localhost", ""}}; };
  services.afterEachMachine = std::chrono::milliseconds(0);
  context().discovery = services;
  EXPECT_EQ(EnumerateNetwork(context(), {}), 1u);
  const std::vector<SystemNode> nodes = context().systems.snapshot();
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0].sysname, "localhost");
  EXPECT_EQ(nodes[0].addresses.front(), IpAddress::fromHostOrder(platform::kLoopbackAddress));
  if (::geteuid() == 0) {
    EXPECT_EQ(nodes[0].state, SYSTEM_DOWN);
  }

  for (std::uint16_t code : {STATUS_POLL, SYSTEM_INFO}) {
    ASSERT_EQ(platform::waitReadable(client.fd(), nullptr, std::chrono::seconds(5)), platform::WaitOutcome::Readable);
    std::uint8_t bytes[16];
    platform::ReceivedDatagram datagram;
    ASSERT_TRUE(platform::receiveDatagram(client, bytes, datagram).ok());
    ASSERT_EQ(datagram.size, 2u);
    EXPECT_EQ(loadU16(bytes), code);
  }
}

}  // namespace
}  // namespace quorix::server

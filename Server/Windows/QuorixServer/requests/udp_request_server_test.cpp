// Discovery on the datagram port is answered at once, whatever the
// undelivered-note store and the datagrams' threads are doing: a PC with
// stored notes that announces itself thousands of times while the store is
// busy gets every answer, and one forwarding pass (queued, not run on a
// datagram thread) for all of its announcements, and one more after it.
#include "Server/Windows/QuorixServer/requests/udp_request_server.h"

#include <gtest/gtest.h>

#include <mutex>

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/network/datagram.h"
#include "Platform/testing/eventually.h"
#include "Server/Windows/QuorixServer/testing/relay_fixture.h"
#include "Server/Windows/QuorixServer/testing/server_test_support.h"

namespace quorix::server {
namespace {

using namespace std::chrono_literals;
using testing::RelayEnvironment;

TEST(UdpRequestServer, DiscoveryIsAnsweredWhileTheStoreIsBusyAndEachPcGetsOnePass) {
  RelayEnvironment env;
  ServerContext& context = env.context();
  env.addRunningPc("pc1");
  env.addStoppedPc("pc2");
  for (std::uint32_t id = 1; id <= 3; ++id) {
    ASSERT_EQ(env.relay(testing::senderBytes(MESSAGE, testing::makeNote(id, "pc1", "pc2", testing::patternBytes(50, id)))),
              0);
  }
  // This test's datagrams come from 127.0.0.1, which is pc2's.
  const HostLookup lookup = context.hosts;
  context.hosts.byAddress = [lookup](IpAddress address, std::string& name, std::vector<IpAddress>& addresses) {
    if (address.hostOrder() != platform::kLoopbackAddress) return lookup.byAddress(address, name, addresses);
    name = "pc2";
    addresses = {address};
    return platform::LookupStatus{};
  };
  WorkerPool pool(kDatagramPoolLimits);
  UdpRequestServer server(context, pool);
  server.start();
  ASSERT_NE(server.port(), 0);
  platform::Socket probe;
  ASSERT_TRUE(platform::openDatagramSocket({platform::kLoopbackAddress, 0}, false, probe).ok());

  std::size_t sent = 0;
  std::size_t answered = 0;
  {
    // A forwarding pass holds the store all along.
    std::lock_guard<std::mutex> busy(context.stores.unsent);
    for (int round = 0; round < 20; ++round) {
      for (int i = 0; i < 100; ++i) {
        if (platform::sendDatagram(probe, {platform::kLoopbackAddress, server.port()}, codeBytes(CLI_FINDSERVER))
                .ok()) {
          ++sent;
        }
      }
      // The answers to this round, as they come.
      for (int i = 0; i < 100; ++i) {
        if (platform::waitReadable(probe.fd(), nullptr, 2000ms) != platform::WaitOutcome::Readable) break;
        std::uint8_t bytes[16];
        platform::ReceivedDatagram datagram;
        if (platform::receiveDatagram(probe, bytes, datagram).ok() && datagram.size == 2 &&
            loadU16(bytes) == SERVER_REPLY) {
          ++answered;
        }
      }
    }
    EXPECT_GE(answered * 10, sent * 9) << answered << " of " << sent;
    // However many announcements, one pass runs and one more is due after it.
    EXPECT_TRUE(quorix::testing::eventually([&] { return context.unsentStore.forwarding.pending() >= 1; }, 20s));
    EXPECT_LE(context.unsentStore.forwarding.pending(), 2u);
  }
  server.stop();
  pool.stop();
  server.close();
  EXPECT_TRUE(quorix::testing::eventually([&] { return context.unsentStore.forwarding.pending() == 0; }, 30s));
}

}  // namespace
}  // namespace quorix::server

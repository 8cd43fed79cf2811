// SYSTEM_INFO through its handler, as a request thread serves it: an
// inventory is filed under the uploading PC's name, unless the computer
// name it carries is one that the PCs lists built from the records could
// not hold; the code alone (a client that could not build its inventory)
// is named in error.log once per PC, not at every poll.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/socket.h>
#include <thread>

#include "Platform/files/paths.h"
#include "Platform/network/tcp_listener.h"
#include "Platform/network/tcp_stream.h"
#include "Server/Windows/QuorixQuery/testing/machine_fixture.h"
#include "Server/Windows/QuorixServer/requests/request_handlers.h"
#include "Server/Windows/QuorixServer/testing/relay_fixture.h"
#include "Server/Windows/QuorixServer/testing/server_test_support.h"

namespace quorix::server {
namespace {

using namespace std::chrono_literals;
using testing::Bytes;

// Serves bytes (what follows the code) with the handler, from peer.
void serveFrom(ServerContext& context, IpAddress peer, const Bytes& bytes,
               void (*handler)(ServerContext&, TcpRequest&)) {
  platform::Socket listener = testing::openTestListener({platform::kLoopbackAddress, 0});
  platform::Ipv4Endpoint local;
  ASSERT_TRUE(listener.valid() && platform::localEndpoint(listener, local).ok());
  platform::Socket client;
  ASSERT_TRUE(platform::connectTcp(local, 2000ms, client).ok());
  ASSERT_EQ(platform::waitReadable(listener.fd(), nullptr, 5000ms), platform::WaitOutcome::Readable);
  platform::Socket accepted;
  platform::Ipv4Endpoint ignored;
  int error = 0;
  ASSERT_EQ(platform::acceptConnection(listener, accepted, ignored, error), platform::AcceptCode::Accepted);
  ASSERT_TRUE(platform::sendAll(client, bytes.data(), bytes.size(), 5000ms).ok());
  ::shutdown(client.fd(), SHUT_WR);
  TcpRequest request(std::move(accepted), peer.hostOrder(), 5000ms);
  handler(context, request);
}

TEST(SystemInfoUpload, AnInventoryWhoseComputerNameWouldSplitTheListsIsRefused) {
  const struct {
    const char* name;
    std::string computerName;
    bool filed;
  } cases[] = {
      {"ordinary name", "PC2", true},
      {"semicolon", "pc2;pc9", false},
      {"comma", "pc2,pc9", false},
      {"line break", "pc2\nforged", false},
      {"path separator", "../pc2", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::RelayEnvironment env;
    ServerContext& context = env.context();
    env.addRunningPc("pc2");
    query::testing::TestMachine machine;
    machine.computerName = c.computerName;
    machine.software = {"Editor"};
    serveFrom(context, env.addressOf("pc2"), query::testing::BuildInventoryBuffer(machine), ServeSystemInfo);
    const std::string record = platform::joinPath(context.settings.current().databasePath, "pc2");
    EXPECT_EQ(std::filesystem::exists(record), c.filed);
    const std::string errors = env.errorLog();
    const std::string refusal = "\"PerformActionOnRequest\":Invalid system name:" + env.addressOf("pc2").dotted() + " ";
    EXPECT_EQ(errors.find(refusal) != std::string::npos, !c.filed) << errors;
    EXPECT_EQ(errors.find("\nforged"), std::string::npos) << errors;
  }
}

TEST(SystemInfoUpload, AnAnswerWithoutAnInventoryIsNamedOncePerPc) {
  enum class Answer { Bare, Inventory, CutInsideTheCount };
  struct Poll {
    const char* pc;
    Answer answer;
  };
  const struct {
    const char* name;
    std::vector<Poll> polls;
    std::size_t bareLines;  // "Client answered without an inventory"
    std::size_t cutLines;   // "Unable to read count of buffers"
  } cases[] = {
      {"bare at every poll", {{"pc2", Answer::Bare}, {"pc2", Answer::Bare}, {"pc2", Answer::Bare}}, 1, 0},
      {"two PCs", {{"pc2", Answer::Bare}, {"pc3", Answer::Bare}, {"pc2", Answer::Bare}, {"pc3", Answer::Bare}}, 2, 0},
      {"an inventory between", {{"pc2", Answer::Bare}, {"pc2", Answer::Inventory}, {"pc2", Answer::Bare}}, 2, 0},
      {"cut inside the count", {{"pc2", Answer::CutInsideTheCount}, {"pc2", Answer::CutInsideTheCount}}, 0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::RelayEnvironment env;
    ServerContext& context = env.context();
    env.addRunningPc("pc2");
    env.addRunningPc("pc3");
    query::testing::TestMachine machine;
    machine.computerName = "PC2";
    machine.software = {"Editor"};
    for (const Poll& poll : c.polls) {
      Bytes bytes;
      if (poll.answer == Answer::Inventory) bytes = query::testing::BuildInventoryBuffer(machine);
      if (poll.answer == Answer::CutInsideTheCount) bytes = {0x02};
      serveFrom(context, env.addressOf(poll.pc), bytes, ServeSystemInfo);
    }
    const std::string errors = env.errorLog();
    EXPECT_EQ(occurrencesIn(errors, "Client answered without an inventory:"), c.bareLines) << errors;
    EXPECT_EQ(occurrencesIn(errors, "Unable to read count of buffers:"), c.cutLines) << errors;
    for (const Poll& poll : c.polls) {
      if (poll.answer != Answer::Bare) continue;
      EXPECT_NE(errors.find("without an inventory:" + env.addressOf(poll.pc).dotted()), std::string::npos) << errors;
    }
  }
}

}  // namespace
}  // namespace quorix::server

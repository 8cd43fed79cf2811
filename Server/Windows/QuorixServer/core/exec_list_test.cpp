// The hourly walk of the copy-and-execute order list.
#include "Server/Windows/QuorixServer/core/exec_list.h"

#include <gtest/gtest.h>

#include "Server/Windows/QuorixServer/core/server_timers.h"
#include "Server/Windows/QuorixServer/testing/server_test_support.h"

namespace quorix::server {
namespace {

TEST(ExecList, TheWalkSendsWhatItCanAndKeepsTheRestForTheNextHour) {
  ServerTestFolder folder;
  ServerContext& context = folder.context();
  // No name resolves: nothing leaves this machine.
  context.hosts.byName = [](const std::string&, IpAddress&) {
    return platform::LookupStatus{platform::LookupCode::NotFound, 0};
  };
  EXPECT_EQ(ExecListUpdation(context), 0u);  // the list the server keeps: empty
  // A PC nobody knows cannot be reached: its order stays.
  context.execOrders.push_back({"no-such-pc", {1, 2, 3}});
  EXPECT_EQ(ExecListUpdation(context), 0u);
  EXPECT_EQ(context.execOrders.size(), 1u);

  // The timer starts the walk on a thread of its own, under the list's lock.
  {
    std::unique_lock<std::recursive_mutex> held(context.locks.execList);
    TimerHandle(context, kExecTimer);
    // The walk waits for the lock the test holds.
    EXPECT_EQ(context.execOrders.size(), 1u);
  }
  context.execWalker.join();
  EXPECT_EQ(context.execOrders.size(), 1u);
}

}  // namespace
}  // namespace quorix::server

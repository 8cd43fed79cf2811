// The lanes' threads shared between the addresses the deliveries are for:
// a key with deliveries running takes at most its even share of all but
// the room kept for first deliveries, a key with nothing running starts
// one whenever a thread is left, and what waits for its key's turn goes as
// soon as the turn comes, each lane in its order.
#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/testing/eventually.h"
#include "Server/Windows/QuorixServer/relay/delivery_lanes.h"

namespace quorix::server {
namespace {

using namespace std::chrono_literals;
using quorix::testing::eventually;

// Deliveries that each wait until the test lets their key's go (or all
// go), and the order they went out in.
class KeyedDeliveries {
 public:
  explicit KeyedDeliveries(DeliveryLanes& lanes) : lanes_(lanes) {}
  ~KeyedDeliveries() { letAllGo(); }

  // One delivery of the key to the PC, queued now.
  void queue(std::uint32_t key, const std::string& pc) {
    std::shared_future<void> go = gateOf(key);
    std::vector<DeliveryLanes::Job> job;
    job.push_back({pc, [this, go, key, pc] {
                     {
                       std::lock_guard<std::mutex> lock(mutex_);
                       started_.push_back(std::to_string(key) + ":" + pc);
                     }
                     go.wait();
                     return true;
                   }});
    batches_.push_back(lanes_.deliver(std::move(job), SIZE_MAX, {}, key));
  }
  // A delivery of the key that goes out at once; true once it has.
  bool deliverAtOnce(std::uint32_t key, const std::string& pc) {
    std::vector<DeliveryLanes::Job> job;
    job.push_back({pc, [] { return true; }});
    const std::shared_ptr<DeliveryLanes::Batch> batch = lanes_.deliver(std::move(job), SIZE_MAX, {}, key);
    std::promise<bool> done;
    std::future<bool> outcome = done.get_future();
    std::thread waiter([&] { done.set_value(batch->wait().front()); });
    const bool went = outcome.wait_for(20s) == std::future_status::ready && outcome.get();
    waiter.join();
    return went;
  }
  void letGo(std::uint32_t key) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = gates_.find(key);
    if (found != gates_.end() && !found->second.let) {
      found->second.let = true;
      found->second.promise.set_value();
    }
  }
  void letAllGo() {
    std::vector<std::uint32_t> keys;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (const auto& [key, gate] : gates_) keys.push_back(key);
    }
    for (std::uint32_t key : keys) letGo(key);
    for (const auto& batch : batches_) (void)batch->wait();
    batches_.clear();
  }
  std::vector<std::string> started() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return started_;
  }

 private:
  struct Gate {
    std::promise<void> promise;
    std::shared_future<void> future = promise.get_future().share();
    bool let = false;
  };
  std::shared_future<void> gateOf(std::uint32_t key) {
    std::lock_guard<std::mutex> lock(mutex_);
    return gates_[key].future;
  }

  DeliveryLanes& lanes_;
  mutable std::mutex mutex_;
  std::map<std::uint32_t, Gate> gates_;
  std::vector<std::string> started_;
  std::vector<std::shared_ptr<DeliveryLanes::Batch>> batches_;
};

std::string lanePc(int i) { return "pc" + std::to_string(i); }

// Eight threads, two of them kept for first deliveries: six shared.
constexpr DeliveryLaneLimits kSmallLanes{.threads = 8, .firstDeliveryRoom = 2};

TEST(DeliveryLanes, AFewKeysWithSlowDeliveriesLeaveANewKeyItsDeliveryAtOnce) {
  DeliveryLanes lanes(kSmallLanes);
  KeyedDeliveries slow(lanes);
  // Key 1 alone takes half the shared threads; key 2, once it comes, a third.
  for (int i = 0; i < 10; ++i) slow.queue(1, lanePc(100 + i));
  ASSERT_TRUE(eventually([&] { return lanes.runningDeliveries(1) == 3; }, 20s));
  for (int i = 0; i < 10; ++i) slow.queue(2, lanePc(200 + i));
  ASSERT_TRUE(eventually([&] { return lanes.runningDeliveries(2) == 2; }, 20s));
  EXPECT_EQ(lanes.runningDeliveries(1), 3u);
  EXPECT_EQ(lanes.runningDeliveries(), 5u);
  // A third key's delivery, to a PC that takes it, goes out while they wait.
  EXPECT_TRUE(slow.deliverAtOnce(3, "reader"));
  EXPECT_TRUE(slow.deliverAtOnce(3, "reader"));
  EXPECT_EQ(lanes.runningDeliveries(), 5u);
  // Every delivery held back goes in the end.
  slow.letAllGo();
  EXPECT_EQ(slow.started().size(), 20u);
  EXPECT_TRUE(eventually([&] { return lanes.busyLanes() == 0; }, 20s));
}

TEST(DeliveryLanes, KeysThatFillTheSharedThreadsLeaveTheRoomKeptForFirstDeliveries) {
  DeliveryLanes lanes(kSmallLanes);
  KeyedDeliveries slow(lanes);
  // Six keys, one delivery each, fill the shared threads; a second delivery
  // of one of them waits.
  for (std::uint32_t key = 1; key <= 6; ++key) slow.queue(key, lanePc(static_cast<int>(key)));
  ASSERT_TRUE(eventually([&] { return lanes.runningDeliveries() == 6; }, 20s));
  slow.queue(1, lanePc(11));
  // Two keys with nothing running take the two threads kept for them; a
  // third waits for a thread, and has the one that comes free before key
  // 1's second delivery: while more than the shared threads run, only
  // first deliveries start.
  slow.queue(7, lanePc(7));
  slow.queue(8, lanePc(8));
  ASSERT_TRUE(eventually([&] { return lanes.runningDeliveries() == 8; }, 20s));
  slow.queue(9, lanePc(9));
  EXPECT_EQ(lanes.runningDeliveries(1), 1u);
  EXPECT_EQ(lanes.runningDeliveries(9), 0u);
  slow.letGo(2);
  ASSERT_TRUE(eventually([&] { return lanes.runningDeliveries(9) == 1; }, 20s));
  EXPECT_EQ(lanes.runningDeliveries(1), 1u);
  EXPECT_EQ(lanes.runningDeliveries(), 8u);
  slow.letAllGo();
  EXPECT_EQ(slow.started().size(), 10u);
}

TEST(DeliveryLanes, ALaneHeldBackForItsKeyKeepsItsOrder) {
  DeliveryLanes lanes(kSmallLanes);
  KeyedDeliveries slow(lanes);
  for (int i = 0; i < 3; ++i) slow.queue(1, lanePc(i));
  ASSERT_TRUE(eventually([&] { return lanes.runningDeliveries(1) == 3; }, 20s));
  // pc9's lane: key 1's delivery first (held back for its key), then key 2's.
  slow.queue(1, "pc9");
  slow.queue(2, "pc9");
  EXPECT_EQ(lanes.runningDeliveries(2), 0u);
  slow.letGo(2);
  slow.letGo(1);
  slow.letAllGo();
  const std::vector<std::string> started = slow.started();
  std::vector<std::string> pc9;
  for (const std::string& each : started) {
    if (each.ends_with(":pc9")) pc9.push_back(each);
  }
  EXPECT_EQ(pc9, (std::vector<std::string>{"1:pc9", "2:pc9"}));
}

}  // namespace
}  // namespace quorix::server

#include "Server/Windows/QuorixServer/relay/delivery_lanes.h"

#include <algorithm>

#include "Server/Windows/QuorixServer/machines/host_lookup.h"

namespace quorix::server {

namespace {

// The lanes' own threads: one per lane served. Each is one PC being sent
// to, so this is far more than the PCs of a LAN that are slow at one time.
WorkerPoolLimits laneThreads(const DeliveryLaneLimits& limits) {
  return {.maxThreads = limits.threads, .reserveThreads = 2, .sourceWaiters = 0, .idleTime = std::chrono::seconds(10)};
}

}  // namespace

class DeliveryLanes::LaneTask final : public PoolTask {
 public:
  LaneTask(DeliveryLanes& lanes, std::string lane) : lanes_(lanes), lane_(std::move(lane)) {}
  void run() override { lanes_.serveLane(lane_); }
  void failed(const char*) noexcept override {}
  const std::string& lane() const { return lane_; }

 private:
  DeliveryLanes& lanes_;
  std::string lane_;
};

std::vector<bool> DeliveryLanes::Batch::wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return left_ == 0; });
  if (error_) std::rethrow_exception(error_);
  return outcomes_;
}

void DeliveryLanes::Batch::complete(std::size_t index, bool delivered, std::exception_ptr error) {
  if (onComplete_) {
    try {
      onComplete_(index, delivered, error);
    } catch (...) {
      // The one told has its own ways to report; the lane goes on.
    }
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    outcomes_[index] = delivered;
    if (error && !error_) error_ = std::move(error);
    --left_;
  }
  done_.notify_all();
}

DeliveryLanes::DeliveryLanes(DeliveryLaneLimits limits)
    : limits_{limits.threads == 0 ? 1 : limits.threads, std::min(limits.firstDeliveryRoom, limits.threads)},
      pool_(laneThreads(limits_)) {}

DeliveryLanes::~DeliveryLanes() { stop(); }

void DeliveryLanes::stop() { pool_.stop(); }


bool DeliveryLanes::keyMayStartLocked(const KeyTurn& key) const {
  if (key.running == 0) return running_ < limits_.threads;
  const std::size_t shared = limits_.threads - limits_.firstDeliveryRoom;
  if (running_ >= shared) return false;
  // keys_ holds this key too: its share leaves one more key's free.
  const std::size_t share = std::max<std::size_t>(1, shared / (keys_.size() + 1));
  return key.running < share;
}

bool DeliveryLanes::admitLocked(const std::string& lane, Batch& batch) {
  Lane& place = lanes_.at(lane);
  place.served = false;
  if (batch.running_ >= batch.share_) {
    batch.parked_.push_back(lane);
    return false;
  }
  KeyTurn& key = keys_[batch.key_];
  if (!keyMayStartLocked(key)) {
    key.parked.push_back(lane);
    return false;
  }
  ++batch.running_;
  ++key.running;
  ++running_;
  place.served = true;
  return true;
}

DeliveryLanes::Batch* DeliveryLanes::parkedBatchLocked(const std::string& lane) const {
  const auto found = lanes_.find(lane);
  if (found == lanes_.end() || found->second.served || found->second.queue.empty()) return nullptr;
  return found->second.queue.front().batch.get();
}

void DeliveryLanes::leaveLocked(Batch& batch, std::vector<std::string>& wake) {
  --batch.running_;
  --running_;
  if (const auto key = keys_.find(batch.key_); key != keys_.end()) {
    --key->second.running;
    if (key->second.running == 0 && key->second.parked.empty()) keys_.erase(key);
  }
  // The batch's own lanes first. One its key holds back goes to its key's
  // list, and the others wait for the batch: it runs again once that one
  // has had its turn.
  while (!batch.parked_.empty() && batch.running_ < batch.share_) {
    std::string lane = std::move(batch.parked_.front());
    batch.parked_.pop_front();
    if (parkedBatchLocked(lane) != &batch) continue;
    const bool started = admitLocked(lane, batch);
    if (!started) break;
    wake.push_back(std::move(lane));
  }
  // Then the keys' lanes: each time, of the keys that may start one, the
  // one with the fewest running.
  for (;;) {
    KeyTurn* next = nullptr;
    std::uint32_t nextKey = 0;
    for (auto& [key, turn] : keys_) {
      if (turn.parked.empty() || !keyMayStartLocked(turn)) continue;
      if (next == nullptr || turn.running < next->running) {
        next = &turn;
        nextKey = key;
      }
    }
    if (next == nullptr) return;
    std::string lane = std::move(next->parked.front());
    next->parked.pop_front();
    Batch* owner = parkedBatchLocked(lane);
    if (owner != nullptr && owner->key_ == nextKey && admitLocked(lane, *owner)) wake.push_back(std::move(lane));
    // A key left with nothing running or waiting (its lane went to its
    // batch's list, or was gone) counts no more.
    const auto found = keys_.find(nextKey);
    if (found != keys_.end() && found->second.running == 0 && found->second.parked.empty()) keys_.erase(found);
  }
}

void DeliveryLanes::start(std::vector<std::string> lanes) {
  for (std::string& lane : lanes) {
    std::unique_ptr<PoolTask> task = std::make_unique<LaneTask>(*this, lane);
    if (!pool_.submit(task)) failLane(lane);
  }
}

std::shared_ptr<DeliveryLanes::Batch> DeliveryLanes::deliver(std::vector<Job> jobs, std::size_t share,
                                                             Completion completed, std::uint32_t key) {
  auto batch = std::make_shared<Batch>(jobs.size(), share, std::move(completed), key);
  std::vector<std::string> admitted;  // lanes that had nothing queued and may run now
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      std::string lane = LowerCaseName(jobs[i].pcName);
      const auto [place, created] = lanes_.try_emplace(lane);
      place->second.queue.push_back(Queued{batch, i, std::move(jobs[i].send)});
      if (created && admitLocked(lane, *batch)) admitted.push_back(std::move(lane));
    }
  }
  start(std::move(admitted));
  return batch;
}

bool DeliveryLanes::deliverNow(const std::string& pcName, Delivery send, std::uint32_t key) {
  std::vector<Job> jobs;
  jobs.push_back(Job{pcName, std::move(send)});
  return deliver(std::move(jobs), SIZE_MAX, {}, key)->wait().front();
}

std::size_t DeliveryLanes::busyLanes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lanes_.size();
}

std::size_t DeliveryLanes::runningDeliveries() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return running_;
}

std::size_t DeliveryLanes::runningDeliveries(std::uint32_t key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = keys_.find(key);
  return found == keys_.end() ? 0 : found->second.running;
}

void DeliveryLanes::serveLane(const std::string& lane) {
  for (;;) {
    Queued next;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const auto found = lanes_.find(lane);
      if (found == lanes_.end() || found->second.queue.empty()) return;
      next = std::move(found->second.queue.front());
      found->second.queue.pop_front();
    }
    bool delivered = false;
    std::exception_ptr error;
    try {
      delivered = next.send();
    } catch (...) {
      // It went nowhere; the lane goes on, and its waiter learns why.
      error = std::current_exception();
    }
    std::vector<std::string> wake;
    bool goOn = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      leaveLocked(*next.batch, wake);
      const auto found = lanes_.find(lane);
      if (found->second.queue.empty()) {
        lanes_.erase(found);
      } else {
        goOn = admitLocked(lane, *found->second.queue.front().batch);
      }
    }
    start(std::move(wake));
    next.batch->complete(next.index, delivered, std::move(error));
    if (!goOn) return;
  }
}

void DeliveryLanes::failLane(const std::string& lane) {
  std::deque<Queued> failed;
  std::vector<std::string> wake;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = lanes_.find(lane);
    if (found == lanes_.end()) return;
    failed.swap(found->second.queue);
    lanes_.erase(found);
    // Its first delivery had been let in for its batch.
    if (!failed.empty()) leaveLocked(*failed.front().batch, wake);
  }
  for (Queued& each : failed) each.batch->complete(each.index, false);
  start(std::move(wake));
}

}  // namespace quorix::server

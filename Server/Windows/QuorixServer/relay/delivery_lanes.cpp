#include "Server/Windows/QuorixServer/relay/delivery_lanes.h"

#include "Server/Windows/QuorixServer/machines/host_lookup.h"

namespace quorix::server {

namespace {

// Lanes served at once; more wait for a thread. Each is one PC being sent
// to, so this is far more than the PCs of a LAN that are slow at one time.
constexpr WorkerPoolLimits kLaneThreads{
    .maxThreads = 256, .reserveThreads = 2, .sourceWaiters = 0, .idleTime = std::chrono::seconds(10)};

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

void DeliveryLanes::Batch::waitUntilDone() noexcept {
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return left_ == 0; });
}

void DeliveryLanes::Batch::complete(std::size_t index, bool delivered, std::exception_ptr error) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    outcomes_[index] = delivered;
    if (error && !error_) error_ = std::move(error);
    --left_;
  }
  done_.notify_all();
}

DeliveryLanes::DeliveryLanes() : pool_(kLaneThreads) {}

DeliveryLanes::~DeliveryLanes() { pool_.stop(); }

std::shared_ptr<DeliveryLanes::Batch> DeliveryLanes::deliver(std::vector<Job> jobs) {
  auto batch = std::make_shared<Batch>(jobs.size());
  std::vector<std::string> idle;  // lanes that had nothing queued: each needs a thread
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      std::string lane = LowerCaseName(jobs[i].pcName);
      const auto [place, created] = lanes_.try_emplace(lane);
      place->second.push_back(Queued{batch, i, std::move(jobs[i].send)});
      if (created) idle.push_back(std::move(lane));
    }
  }
  for (std::string& lane : idle) {
    std::unique_ptr<PoolTask> task = std::make_unique<LaneTask>(*this, lane);
    if (!pool_.submit(task)) failLane(lane);
  }
  return batch;
}

bool DeliveryLanes::deliverNow(const std::string& pcName, Delivery send) {
  std::vector<Job> jobs;
  jobs.push_back(Job{pcName, std::move(send)});
  return deliver(std::move(jobs))->wait().front();
}

std::size_t DeliveryLanes::busyLanes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lanes_.size();
}

void DeliveryLanes::serveLane(const std::string& lane) {
  for (;;) {
    Queued next;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const auto found = lanes_.find(lane);
      if (found == lanes_.end()) return;
      if (found->second.empty()) {
        lanes_.erase(found);
        return;
      }
      next = std::move(found->second.front());
      found->second.pop_front();
    }
    bool delivered = false;
    std::exception_ptr error;
    try {
      delivered = next.send();
    } catch (...) {
      // It went nowhere; the lane goes on, and its waiter learns why.
      error = std::current_exception();
    }
    next.batch->complete(next.index, delivered, std::move(error));
  }
}

void DeliveryLanes::failLane(const std::string& lane) {
  std::deque<Queued> failed;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = lanes_.find(lane);
    if (found == lanes_.end()) return;
    failed.swap(found->second);
    lanes_.erase(found);
  }
  for (Queued& each : failed) each.batch->complete(each.index, false);
}

}  // namespace quorix::server

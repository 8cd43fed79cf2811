#include "Server/Windows/QuorixServer/relay/forwarding_passes.h"

#include <chrono>

#include "Server/Windows/QuorixServer/machines/host_lookup.h"

namespace quorix::server {

namespace {

// How often a pass waiting for its turn looks whether the server stops.
constexpr std::chrono::milliseconds kStopCheck{100};

// Passes run at once: each waits mostly for one PC's deliveries.
constexpr WorkerPoolLimits kForwardingThreads{
    .maxThreads = 32, .reserveThreads = 1, .sourceWaiters = 0, .idleTime = std::chrono::seconds(10), .maxQueued = 4096};

}  // namespace

bool ForwardingPasses::begin(const std::string& pcName, const std::function<bool()>& stopping) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!waiting_.insert(pcName).second) return false;  // the waiting pass serves this announcement too
  while (running_.count(pcName) != 0) {
    if (stopping && stopping()) {
      waiting_.erase(pcName);
      return false;
    }
    ended_.wait_for(lock, kStopCheck);
  }
  waiting_.erase(pcName);
  running_.insert(pcName);
  return true;
}

void ForwardingPasses::end(const std::string& pcName) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    running_.erase(pcName);
  }
  ended_.notify_all();
}

class ForwardingQueue::Task final : public PoolTask {
 public:
  Task(ForwardingQueue& queue, std::string pcName, std::function<void()> pass)
      : queue_(queue), pcName_(std::move(pcName)), pass_(std::move(pass)) {}
  void run() override {
    queue_.started(pcName_);
    struct Ended {
      ForwardingQueue& queue;
      ~Ended() { queue.ended(); }
    } ended{queue_};
    pass_();
  }
  void failed(const char*) noexcept override {}

 private:
  ForwardingQueue& queue_;
  std::string pcName_;
  std::function<void()> pass_;
};

ForwardingQueue::ForwardingQueue() : pool_(kForwardingThreads) {}

ForwardingQueue::~ForwardingQueue() { stop(); }

bool ForwardingQueue::schedule(const std::string& pcName, std::function<void()> pass) {
  const std::string name = LowerCaseName(pcName);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!queued_.insert(name).second) return true;
  }
  std::unique_ptr<PoolTask> task = std::make_unique<Task>(*this, name, std::move(pass));
  if (pool_.submit(task)) return true;
  std::lock_guard<std::mutex> lock(mutex_);
  queued_.erase(name);
  return false;
}

void ForwardingQueue::started(const std::string& pcName) {
  std::lock_guard<std::mutex> lock(mutex_);
  queued_.erase(pcName);
  ++running_;
}

void ForwardingQueue::ended() {
  std::lock_guard<std::mutex> lock(mutex_);
  --running_;
}

void ForwardingQueue::stop() { pool_.stop(); }

std::size_t ForwardingQueue::pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queued_.size() + running_;
}

std::size_t ForwardingPasses::active() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return running_.size() + waiting_.size();
}

}  // namespace quorix::server

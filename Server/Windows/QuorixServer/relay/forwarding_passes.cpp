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
      const std::string& pcName;
      ~Ended() { queue.ended(pcName); }
    } ended{queue_, pcName_};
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
    if (queued_.count(name) != 0) return true;  // the queued pass serves this announcement too
    if (running_.count(name) != 0) {
      again_[name] = std::move(pass);  // one more after the running one
      return true;
    }
    queued_.insert(name);
  }
  return submit(name, std::move(pass));
}

bool ForwardingQueue::submit(const std::string& pcName, std::function<void()> pass) {
  std::unique_ptr<PoolTask> task = std::make_unique<Task>(*this, pcName, std::move(pass));
  if (pool_.submit(task)) return true;
  std::lock_guard<std::mutex> lock(mutex_);
  queued_.erase(pcName);
  return false;
}

void ForwardingQueue::started(const std::string& pcName) {
  std::lock_guard<std::mutex> lock(mutex_);
  queued_.erase(pcName);
  running_.insert(pcName);
}

void ForwardingQueue::ended(const std::string& pcName) {
  std::function<void()> again;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    running_.erase(pcName);
    const auto found = again_.find(pcName);
    if (found == again_.end()) return;
    again = std::move(found->second);
    again_.erase(found);
    queued_.insert(pcName);
  }
  (void)submit(pcName, std::move(again));
}

void ForwardingQueue::stop() { pool_.stop(); }

std::size_t ForwardingQueue::pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queued_.size() + running_.size() + again_.size();
}

std::size_t ForwardingPasses::active() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return running_.size() + waiting_.size();
}

}  // namespace quorix::server

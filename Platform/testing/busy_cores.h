// A machine whose processors are busy, for tests that must hold on two busy
// cores: loops that keep two of the test's own processors busy while they
// live (a minute at most), three on each, as a busy desktop's other
// programs do; and a program started on those two processors only. The two
// are the first two this process may run on (the one, when it may run on
// one only): a test given processors of its own (taskset, a CPU set) keeps
// to them, and the machine's other processors are left alone.
#pragma once

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace quorix::testing {

inline cpu_set_t processorSet(const std::vector<int>& numbers) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int n : numbers) CPU_SET(n, &set);
  return set;
}

// The first two processors this process may run on; empty when they cannot
// be read.
inline std::vector<int> twoOwnProcessors() {
  cpu_set_t mine;
  CPU_ZERO(&mine);
  std::vector<int> processors;
  if (sched_getaffinity(0, sizeof mine, &mine) != 0) return processors;
  for (int n = 0; n < CPU_SETSIZE && processors.size() < 2; ++n) {
    if (CPU_ISSET(n, &mine)) processors.push_back(n);
  }
  return processors;
}

class BusyCores {
 public:
  BusyCores() {
    for (int processor : twoOwnProcessors()) {
      for (int loop = 0; loop < 3; ++loop) {
        loops_.emplace_back([this, processor] {
          const cpu_set_t set = processorSet({processor});
          pthread_setaffinity_np(pthread_self(), sizeof set, &set);
          const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
          while (!stop_.load(std::memory_order_relaxed) && std::chrono::steady_clock::now() < end) {
          }
        });
      }
    }
  }
  ~BusyCores() {
    stop_ = true;
    for (std::thread& loop : loops_) loop.join();
  }
  BusyCores(const BusyCores&) = delete;
  BusyCores& operator=(const BusyCores&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> loops_;
};

// Runs start (which starts a program) with this process on the two
// processors the busy loops take, so that the program starts there and
// stays there; the process's own processors come back afterwards. False
// when the processors cannot be set, or start returns false.
inline bool startOnTwoCores(const std::function<bool()>& start) {
  cpu_set_t mine;
  if (sched_getaffinity(0, sizeof mine, &mine) != 0) return false;
  const std::vector<int> processors = twoOwnProcessors();
  if (processors.empty()) return false;
  const cpu_set_t two = processorSet(processors);
  if (sched_setaffinity(0, sizeof two, &two) != 0) return false;
  const bool started = start();
  sched_setaffinity(0, sizeof mine, &mine);
  return started;
}

}  // namespace quorix::testing

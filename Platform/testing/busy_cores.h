// A machine whose processors are busy, for tests that must hold on two busy
// cores: loops that keep the first two processors busy while they live (a
// minute at most), three on each, as a busy desktop's other programs do;
// and a program started on those two processors only.
#pragma once

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <thread>
#include <vector>

namespace quorix::testing {

inline cpu_set_t processorSet(std::initializer_list<int> numbers) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int n : numbers) CPU_SET(n, &set);
  return set;
}

class BusyCores {
 public:
  BusyCores() {
    for (int core : {0, 0, 0, 1, 1, 1}) {
      loops_.emplace_back([this, core] {
        const cpu_set_t set = processorSet({core});
        pthread_setaffinity_np(pthread_self(), sizeof set, &set);
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!stop_.load(std::memory_order_relaxed) && std::chrono::steady_clock::now() < end) {
        }
      });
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

// Runs start (which starts a program) with this process on the first two
// processors, so that the program starts there and stays there; the
// process's own processors come back afterwards. False when the
// processors cannot be set, or start returns false.
inline bool startOnTwoCores(const std::function<bool()>& start) {
  cpu_set_t mine;
  if (sched_getaffinity(0, sizeof mine, &mine) != 0) return false;
  const cpu_set_t two = processorSet({0, 1});
  if (sched_setaffinity(0, sizeof two, &two) != 0) return false;
  const bool started = start();
  sched_setaffinity(0, sizeof mine, &mine);
  return started;
}

}  // namespace quorix::testing

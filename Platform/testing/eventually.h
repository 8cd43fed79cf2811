// Polling with a deadline, for tests that wait on another thread or process:
// the condition is asked again every few milliseconds until it holds or the
// time-out has passed, so a wait is never longer than its time-out and never
// longer than it needs to be.
#pragma once

#include <chrono>
#include <thread>

namespace quorix::testing {

// True as soon as the condition holds (it is asked at least once); false when
// it still does not once the time-out has passed.
template <typename Condition>
bool eventually(Condition&& condition, std::chrono::milliseconds timeout = std::chrono::seconds(10),
                std::chrono::milliseconds interval = std::chrono::milliseconds(2)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(interval);
  }
  return true;
}

}  // namespace quorix::testing

#include "processor_clock.h"

#include <chrono>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#define QUORIX_HAS_TSC 1
#endif

namespace quorix::hardware {

namespace {

// Lets the caller's work settle, then counts the counter's ticks over one
// second. The elapsed time is measured too, so a late wake-up does not skew
// the rate; that makes raising the thread's priority (which needs a
// privilege here) unnecessary.
std::optional<std::uint32_t> measureWithTimeStampCounter() {
#ifdef QUORIX_HAS_TSC
  using Clock = std::chrono::steady_clock;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const Clock::time_point start = Clock::now();
  const std::uint64_t first = __rdtsc();
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  const std::uint64_t last = __rdtsc();
  const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
  if (elapsed <= 0 || last <= first) return std::nullopt;
  return static_cast<std::uint32_t>((last - first) / static_cast<std::uint64_t>(elapsed));
#else
  return std::nullopt;
#endif
}

}  // namespace

std::optional<std::uint32_t> ClockRateOncePerRun::rate() const {
  std::call_once(once_, [this] {
    rate_ = measure_();
    measurements_.fetch_add(1);
  });
  return rate_;
}

const ClockRateOncePerRun& realProcessorClock() {
  static const ClockRateOncePerRun clock(measureWithTimeStampCounter);
  return clock;
}

}  // namespace quorix::hardware

// The processor's clock rate, measured once per run. The first caller
// measures it (the time-stamp counter over a second: about 1.1 s); every
// later caller gets the same rate at once, and callers that ask while the
// measurement runs wait for its result. A running PC's clock rate does not
// change, and the inventory that answers every poll of the server must not
// wait a second for it each time.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

namespace quorix::hardware {

class ClockRateOncePerRun {
 public:
  // How the rate is measured; nullopt when it cannot be.
  using Measure = std::function<std::optional<std::uint32_t>()>;

  explicit ClockRateOncePerRun(Measure measure) : measure_(std::move(measure)) {}

  // The rate in MHz, measured on the first call. Any thread.
  std::optional<std::uint32_t> rate() const;
  // How many times it was measured: 1 once any caller has asked.
  unsigned measurements() const { return measurements_.load(); }

 private:
  Measure measure_;
  mutable std::once_flag once_;
  mutable std::optional<std::uint32_t> rate_;
  mutable std::atomic<unsigned> measurements_{0};
};

// The clock rate the real services give: measured with the processor's
// time-stamp counter, once per run.
const ClockRateOncePerRun& realProcessorClock();

}  // namespace quorix::hardware

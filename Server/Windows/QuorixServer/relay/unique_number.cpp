#include "Server/Windows/QuorixServer/relay/unique_number.h"

#include <ctime>
#include <mutex>

#include "Platform/local_calendar.h"
#include "Server/Windows/QuorixServer/core/server_runtime.h"

namespace quorix::server {

namespace {

// The classic linear congruential sequence of the C runtime, never seeded.
class PseudoRandom {
 public:
  int next() {
    std::lock_guard<std::mutex> lock(mutex_);
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }

 private:
  std::mutex mutex_;
  std::uint32_t state_ = 1;
};

PseudoRandom& pseudoRandom() {
  static PseudoRandom random;
  return random;
}

}  // namespace

std::uint32_t MakeUniqueNumber() {
  const std::time_t now = serverClock().now();
  std::tm local{};
  (void)platform::toLocalCalendar(now, local);
  const std::uint32_t date = static_cast<std::uint32_t>((local.tm_year + 1900) * 10000 + local.tm_mon * 100 +
                                                        local.tm_mday);
  const int r1 = pseudoRandom().next();
  const int r2 = pseudoRandom().next();
  const int r3 = pseudoRandom().next();
  return date + static_cast<std::uint32_t>(local.tm_hour * r1 + local.tm_min * r2 + local.tm_sec * r3);
}

}  // namespace quorix::server

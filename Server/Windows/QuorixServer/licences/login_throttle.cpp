#include "Server/Windows/QuorixServer/licences/login_throttle.h"

#include <algorithm>

namespace quorix::server {

std::chrono::milliseconds LoginThrottle::delayOf(std::uint32_t n) {
  if (n <= kFreeWrongLogins) return std::chrono::milliseconds(0);
  const std::uint32_t doublings = std::min<std::uint32_t>(n - kFreeWrongLogins - 1, 16);
  return std::min(kFirstLoginDelay * (std::int64_t{1} << doublings), kLongestLoginDelay);
}

LoginThrottle::WrongAnswer LoginThrottle::wrongLogin(std::uint32_t address, Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Records nobody added to for long are forgotten, so the table holds
  // only addresses that are guessing now.
  std::erase_if(records_, [&](const auto& entry) {
    return now - entry.second.lastWrong > kWrongLoginMemory && entry.second.lineEnds <= now;
  });
  Record& record = records_[address];
  ++record.wrongLogins;
  record.lastWrong = now;
  WrongAnswer answer;
  answer.wrongLogins = record.wrongLogins;
  answer.delay = delayOf(record.wrongLogins);
  answer.answerAt = std::max(now, record.lineEnds) + answer.delay;
  if (answer.delay.count() > 0) record.lineEnds = answer.answerAt;
  answer.worthLogging = answer.delay.count() > 0 &&
                        (answer.delay > delayOf(record.wrongLogins - 1) || record.wrongLogins % 100 == 0);
  return answer;
}

void LoginThrottle::rightLogin(std::uint32_t address) {
  std::lock_guard<std::mutex> lock(mutex_);
  records_.erase(address);
}

}  // namespace quorix::server

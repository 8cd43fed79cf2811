#include "Server/Windows/QuorixServer/licences/login_throttle.h"

#include <algorithm>

namespace quorix::server {

std::chrono::milliseconds LoginThrottle::delayAfterFree(std::uint32_t n, std::uint32_t free) {
  if (n <= free) return std::chrono::milliseconds(0);
  const std::uint32_t doublings = std::min<std::uint32_t>(n - free - 1, 16);
  return std::min(kFirstLoginDelay * (std::int64_t{1} << doublings), kLongestLoginDelay);
}

bool LoginThrottle::forgotten(const Record& record, Clock::time_point now) {
  return now - record.lastWrong > kWrongLoginMemory && record.lineEnds <= now;
}

LoginThrottle::WrongAnswer LoginThrottle::wrongLogin(std::uint32_t address, Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Records nobody added to for long are forgotten, so the table holds
  // only addresses that are guessing now.
  std::erase_if(records_, [&](const auto& entry) { return forgotten(entry.second, now); });
  if (overall_.wrongLogins > 0 && forgotten(overall_, now)) overall_ = Record{};
  Record& record = records_[address];
  ++record.wrongLogins;
  record.lastWrong = now;
  ++overall_.wrongLogins;
  overall_.lastWrong = now;

  WrongAnswer answer;
  answer.wrongLogins = record.wrongLogins;
  answer.wrongLoginsOverall = overall_.wrongLogins;
  answer.delay = delayOf(record.wrongLogins);
  answer.overallDelay = overallDelayOf(overall_.wrongLogins);
  answer.answerAt = now;
  if (answer.delay.count() > 0) answer.answerAt = std::max(now, record.lineEnds) + answer.delay;
  if (answer.overallDelay.count() > 0) {
    answer.answerAt = std::max(answer.answerAt, std::max(now, overall_.lineEnds) + answer.overallDelay);
  }
  answer.worthLogging = answer.delay.count() > 0 &&
                        (answer.delay > delayOf(record.wrongLogins - 1) || record.wrongLogins % 100 == 0);
  answer.overallWorthLogging =
      answer.overallDelay.count() > 0 &&
      (answer.overallDelay > overallDelayOf(overall_.wrongLogins - 1) || overall_.wrongLogins % 100 == 0);
  if (answer.answerAt <= now) return answer;
  if (answer.answerAt - now > kLongestWrongAnswerWait || waiting_ >= kMostWaitingWrongAnswers) {
    answer.refused = true;
    return answer;
  }
  if (answer.delay.count() > 0) record.lineEnds = answer.answerAt;
  if (answer.overallDelay.count() > 0) overall_.lineEnds = answer.answerAt;
  answer.waits = true;
  ++waiting_;
  return answer;
}

void LoginThrottle::answered(const WrongAnswer& answer) {
  if (!answer.waits) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (waiting_ > 0) --waiting_;
}

void LoginThrottle::rightLogin(std::uint32_t address) {
  std::lock_guard<std::mutex> lock(mutex_);
  records_.erase(address);
}

std::size_t LoginThrottle::waitingAnswers() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return waiting_;
}

}  // namespace quorix::server

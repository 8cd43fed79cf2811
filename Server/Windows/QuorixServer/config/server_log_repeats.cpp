#include "Server/Windows/QuorixServer/config/server_log_repeats.h"

namespace quorix::server {

std::string withRepeatCount(const LineWithoutTime& line, std::uint64_t repeats) {
  const std::string count = " (repeated " + std::to_string(repeats) + (repeats == 1 ? " more time" : " more times") +
                            " in the last minute)";
  std::string text = line.text;
  text.insert(std::min(line.countAt, text.size()), count);
  return text;
}

void RepeatedLines::setWindow(Clock::duration window) {
  std::lock_guard<std::mutex> lock(mutex_);
  window_ = window;
}

void RepeatedLines::collectDueLocked(Clock::time_point now, std::vector<DueSummary>& due) {
  // Every minute that ended: with lines counted, a summary, and the watch
  // goes on for another minute in which every coming is counted; otherwise
  // the watch ends. A renewed watch ends last of all, so the order stays by
  // end.
  while (!order_.empty() && order_.front().ends <= now) {
    const Order::iterator watch = order_.begin();
    if (watch->counted == 0) {
      byText_.erase(watch->line.text);
      order_.erase(watch);
      continue;
    }
    due.push_back({withRepeatCount(watch->line, watch->counted), watch->destination, watch->clock});
    watch->counted = 0;
    watch->written = kLinesWrittenInFull;
    watch->ends = now + window_;
    order_.splice(order_.end(), order_, watch);
  }
}

bool RepeatedLines::admit(const LineWithoutTime& line, const LogDestination& destination,
                          const platform::Clock* clock, Clock::time_point now, std::vector<DueSummary>& due) {
  std::lock_guard<std::mutex> lock(mutex_);
  collectDueLocked(now, due);
  if (const auto found = byText_.find(line.text); found != byText_.end()) {
    Watch& watch = *found->second;
    if (watch.written < kLinesWrittenInFull) {
      ++watch.written;
      return true;
    }
    ++watch.counted;
    watch.destination = destination;
    watch.clock = clock;
    return false;
  }
  if (order_.size() >= maxWatched_) return true;
  order_.push_back({line, destination, clock, now + window_, 1, 0});
  byText_.emplace(order_.back().line.text, std::prev(order_.end()));
  return true;
}

void RepeatedLines::collectDue(Clock::time_point now, std::vector<DueSummary>& due) {
  std::lock_guard<std::mutex> lock(mutex_);
  collectDueLocked(now, due);
}

void RepeatedLines::collectAll(std::vector<DueSummary>& due) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const Watch& watch : order_) {
    if (watch.counted > 0) due.push_back({withRepeatCount(watch.line, watch.counted), watch.destination, watch.clock});
  }
  byText_.clear();
  order_.clear();
}

std::optional<RepeatedLines::Clock::time_point> RepeatedLines::nextEnd() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (order_.empty()) return std::nullopt;
  return order_.front().ends;
}

}  // namespace quorix::server

#include "Server/Windows/QuorixServer/config/server_log_repeats.h"

namespace quorix::server {

bool RepeatedLines::Watch::admit(const LogLine& line) {
  if (tally.admit(line.address())) return true;
  const std::vector<std::string>& lineParts = line.parts();
  if (tally.counted() == 1) {
    parts = lineParts;
    varied.assign(parts.size(), false);
  } else {
    for (std::size_t i = 0; i < parts.size() && i < lineParts.size(); ++i) {
      if (varied[i] || parts[i] == lineParts[i]) continue;
      varied[i] = true;
      parts[i] = std::string(kVariedPart);  // built apart: gcc 12 misreads the assigned literal as an overlapping copy
    }
  }
  return false;
}

std::string RepeatedLines::Watch::summary() const {
  return fillKind(kind, countAt, parts, tally.countText());
}

void RepeatedLines::setWindow(Clock::duration window) {
  std::lock_guard<std::mutex> lock(mutex_);
  window_ = window;
}

void RepeatedLines::collectDueLocked(Clock::time_point now, std::vector<DueSummary>& due) {
  // Every minute that ended: with lines counted, a summary, and the watch
  // goes on for another minute in which every line of the kind but each
  // address's first is counted; otherwise the watch ends. A renewed watch
  // ends last of all, so the order stays by end.
  while (!order_.empty() && order_.front().ends <= now) {
    const Order::iterator watch = order_.begin();
    if (watch->tally.counted() == 0) {
      byKind_.erase(watch->kind);
      order_.erase(watch);
      continue;
    }
    due.push_back({watch->summary(), watch->destination, watch->clock});
    watch->tally.startFloodMinute();
    watch->ends = now + window_;
    order_.splice(order_.end(), order_, watch);
  }
}

bool RepeatedLines::admit(const LogLine& line, const LogDestination& destination, const platform::Clock* clock,
                          Clock::time_point now, std::vector<DueSummary>& due) {
  std::lock_guard<std::mutex> lock(mutex_);
  collectDueLocked(now, due);
  if (const auto found = byKind_.find(line.kind()); found != byKind_.end()) {
    Watch& watch = *found->second;
    if (watch.admit(line)) return true;
    watch.destination = destination;
    watch.clock = clock;
    return false;
  }
  if (order_.size() >= maxWatched_) return true;
  Watch watch;
  watch.kind = line.kind();
  watch.countAt = line.countAt();
  watch.destination = destination;
  watch.clock = clock;
  watch.ends = now + window_;
  (void)watch.admit(line);  // the first line of a minute is always written
  order_.push_back(std::move(watch));
  byKind_.emplace(order_.back().kind, std::prev(order_.end()));
  return true;
}

void RepeatedLines::collectDue(Clock::time_point now, std::vector<DueSummary>& due) {
  std::lock_guard<std::mutex> lock(mutex_);
  collectDueLocked(now, due);
}

void RepeatedLines::collectAll(std::vector<DueSummary>& due) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const Watch& watch : order_) {
    if (watch.tally.counted() > 0) due.push_back({watch.summary(), watch.destination, watch.clock});
  }
  byKind_.clear();
  order_.clear();
}

std::optional<RepeatedLines::Clock::time_point> RepeatedLines::nextEnd() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (order_.empty()) return std::nullopt;
  return order_.front().ends;
}

}  // namespace quorix::server

#include "Client/Quorix/settings/client_log_repeats.h"

#include "Client/Quorix/settings/client_log.h"

namespace quorix::client {

bool CountedClientLog::Watch::admit(std::uint32_t address, const std::string& line) {
  if (tally.admit(address)) return true;
  if (tally.counted() == 1) firstCounted = line;
  return false;
}

std::string CountedClientLog::Watch::summary() const {
  return (tally.countedFromOneAddress() ? firstCounted : kind) + tally.countText();
}

CountedClientLog::CountedClientLog(Clock::duration window) : window_(window) {}

CountedClientLog::~CountedClientLog() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  wake_.notify_all();
  if (summaries_.joinable()) summaries_.join();
  std::vector<Summary> due;
  {
    std::lock_guard lock(mutex_);
    for (const Watch& watch : order_) {
      if (watch.tally.counted() > 0) due.push_back({watch.summary(), watch.code});
    }
    order_.clear();
    byKind_.clear();
  }
  writeAll(due);
}

void CountedClientLog::writeAll(const std::vector<Summary>& due) {
  for (const Summary& summary : due) LogError(summary.text.c_str(), summary.code);
}

void CountedClientLog::collectDueLocked(Clock::time_point now, std::vector<Summary>& due) {
  while (!order_.empty() && order_.front().ends <= now) {
    const Order::iterator watch = order_.begin();
    if (watch->tally.counted() == 0) {
      byKind_.erase(watch->kind);
      order_.erase(watch);
      continue;
    }
    due.push_back({watch->summary(), watch->code});
    watch->tally.startFloodMinute();
    watch->ends = now + window_;
    order_.splice(order_.end(), order_, watch);
  }
}

bool CountedClientLog::write(const std::string& kind, std::uint32_t address, const std::string& line, int code) {
  return write(kind, address, line, code, Clock::now());
}

bool CountedClientLog::write(const std::string& kind, std::uint32_t address, const std::string& line, int code,
                             Clock::time_point now) {
  std::vector<Summary> due;
  bool written = true;
  {
    std::lock_guard lock(mutex_);
    collectDueLocked(now, due);
    if (const auto found = byKind_.find(kind); found != byKind_.end()) {
      Watch& watch = *found->second;
      if (!watch.admit(address, line)) {
        written = false;
        watch.code = code;
        if (!summaries_.joinable()) {
          summaries_ = std::thread([this] { writeSummariesWhenDue(); });
        } else if (watch.tally.counted() == 1) {
          wake_.notify_one();
        }
      }
    } else if (order_.size() < kMaxWatchedKinds) {
      Watch watch;
      watch.kind = kind;
      watch.code = code;
      watch.ends = now + window_;
      (void)watch.admit(address, line);  // the first line of a minute is always written
      order_.push_back(std::move(watch));
      byKind_.emplace(kind, std::prev(order_.end()));
    }
  }
  writeAll(due);
  if (written) LogError(line.c_str(), code);
  return written;
}

void CountedClientLog::writeSummariesWhenDue() {
  std::unique_lock lock(mutex_);
  while (!closing_) {
    if (order_.empty()) {
      wake_.wait(lock);
    } else {
      wake_.wait_until(lock, order_.front().ends);
    }
    if (closing_) return;
    std::vector<Summary> due;
    collectDueLocked(Clock::now(), due);
    if (due.empty()) continue;
    lock.unlock();
    writeAll(due);
    lock.lock();
  }
}

}  // namespace quorix::client

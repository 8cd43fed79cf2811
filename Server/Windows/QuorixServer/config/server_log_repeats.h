// Repeated lines of one log: a flood of the same line is counted instead of
// written.
//
// A line (everything but its time) is watched for a minute from its first
// writing. Within that minute it is written each time it comes, up to
// kLinesWrittenInFull times in all; after that it is counted. When the
// minute ends with lines counted, a summary line says how many: the same
// line with " (repeated N more times in the last minute)" after its text,
// and the time the summary is written. A line that keeps coming is then
// counted from the start of each further minute, each ending with a
// summary of its own, so a flood costs one line a minute; a minute in which
// nothing was counted ends the watch, and the line is written in full again
// the next time it comes. Ordinary traffic, a few of the same line a
// minute, is written as it comes.
//
// At most kMaxWatchedLines lines are watched at once per log; when that many
// are, a line not among them is written as it comes.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Server/Windows/QuorixServer/config/server_log_file.h"

namespace quorix::platform {
class Clock;
}

namespace quorix::server {

inline constexpr std::chrono::minutes kRepeatWindow{1};
inline constexpr std::uint32_t kLinesWrittenInFull = 10;
inline constexpr std::size_t kMaxWatchedLines = 4096;

// A line without its time: the text before the time, and where in it the
// repeat count goes.
struct LineWithoutTime {
  std::string text;
  std::size_t countAt = 0;
};

// A summary due: its line without time (count included), where it goes and
// the clock its time is read from.
struct DueSummary {
  std::string text;
  LogDestination destination;
  const platform::Clock* clock = nullptr;
};

// text with " (repeated N more times in the last minute)" at countAt.
std::string withRepeatCount(const LineWithoutTime& line, std::uint64_t repeats);

class RepeatedLines {
 public:
  using Clock = std::chrono::steady_clock;

  explicit RepeatedLines(Clock::duration window = kRepeatWindow, std::size_t maxWatched = kMaxWatchedLines)
      : window_(window), maxWatched_(maxWatched) {}

  // Whether the line is to be written now (true) or was counted (false).
  // Summaries that fell due by now are added to due first; the caller
  // writes them before the line.
  bool admit(const LineWithoutTime& line, const LogDestination& destination, const platform::Clock* clock,
             Clock::time_point now, std::vector<DueSummary>& due);
  // Adds the summaries due by now.
  void collectDue(Clock::time_point now, std::vector<DueSummary>& due);
  // Adds a summary for every line counted so far, and forgets every line.
  void collectAll(std::vector<DueSummary>& due);
  // When the next watched minute ends; none when no line is watched.
  std::optional<Clock::time_point> nextEnd() const;

  void setWindow(Clock::duration window);

 private:
  struct Watch {
    LineWithoutTime line;
    LogDestination destination;
    const platform::Clock* clock = nullptr;
    Clock::time_point ends;
    std::uint32_t written = 0;  // in this minute; kLinesWrittenInFull once it floods
    std::uint64_t counted = 0;  // in this minute
  };
  using Order = std::list<Watch>;  // by the end of their minute, earliest first

  void collectDueLocked(Clock::time_point now, std::vector<DueSummary>& due);

  mutable std::mutex mutex_;
  Clock::duration window_;
  std::size_t maxWatched_;
  Order order_;
  std::unordered_map<std::string_view, Order::iterator> byText_;  // views into order_'s texts
};

}  // namespace quorix::server

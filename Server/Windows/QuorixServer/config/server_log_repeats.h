// Repeated lines of one log: a flood of lines of one kind is counted
// instead of written.
//
// Lines are counted by their kind (server_log_kinds.h): the text with the
// names, numbers and addresses left out, so a flood of lines that differ
// only in those (a request for a new invented name each time, a note to
// thousands of unknown names, the same request from many addresses) is
// one kind; and within a kind by the address the line came from (its
// first address). A kind is watched for a minute from its first line.
// Within that minute its first kLinesWrittenInFull lines are written, and
// beyond them each address's first line (Common/repeat_tally.h); the others
// are counted. When the minute ends with lines counted, one summary line
// says how many: the kind's text with " (repeated N more times in the last
// minute, from ...)" where its count goes, naming the address when they all
// came from one, or how many addresses and the busiest; each part that was
// the same in every line counted filled in and "*" for each that differed,
// and the time the summary is written. A kind that keeps coming is then
// counted from the start of each further minute, each address's first line
// still written, each minute ending with a summary of its own, so a flood
// from one address costs one line a minute; a minute in which nothing was
// counted ends the watch, and its lines are written in full again the next
// time they come. Ordinary traffic, a few lines of a kind a minute or one
// from each of many PCs, is written as it comes.
//
// At most kMaxWatchedLines kinds are watched at once per log; when that many
// are, a line of another kind is written as it comes. At most
// kMaxAddressesCounted addresses are told apart per kind and minute.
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

#include "Common/repeat_tally.h"
#include "Server/Windows/QuorixServer/config/server_log_file.h"
#include "Server/Windows/QuorixServer/config/server_log_kinds.h"

namespace quorix::platform {
class Clock;
}

namespace quorix::server {

inline constexpr std::chrono::minutes kRepeatWindow{1};
inline constexpr std::size_t kMaxWatchedLines = 4096;
inline constexpr std::size_t kMaxAddressesCounted = kMaxRepeatAddresses;

// A summary due: its line without time (count included), where it goes and
// the clock its time is read from.
struct DueSummary {
  std::string text;
  LogDestination destination;
  const platform::Clock* clock = nullptr;
};

class RepeatedLines {
 public:
  using Clock = std::chrono::steady_clock;

  explicit RepeatedLines(Clock::duration window = kRepeatWindow, std::size_t maxWatched = kMaxWatchedLines)
      : window_(window), maxWatched_(maxWatched) {}

  // Whether the line is to be written now (true) or was counted (false).
  // Summaries that fell due by now are added to due first; the caller
  // writes them before the line.
  bool admit(const LogLine& line, const LogDestination& destination, const platform::Clock* clock,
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
    std::string kind;
    std::size_t countAt = 0;
    LogDestination destination;
    const platform::Clock* clock = nullptr;
    Clock::time_point ends;
    MinuteTally tally;  // of this minute
    // Of the lines counted in this minute: the parts of the first, and the
    // ones that differed since.
    std::vector<std::string> parts;
    std::vector<bool> varied;

    // Whether the line is written; when not, it is counted.
    bool admit(const LogLine& line);
    std::string summary() const;
  };
  using Order = std::list<Watch>;  // by the end of their minute, earliest first

  void collectDueLocked(Clock::time_point now, std::vector<DueSummary>& due);

  mutable std::mutex mutex_;
  Clock::duration window_;
  std::size_t maxWatched_;
  Order order_;
  std::unordered_map<std::string_view, Order::iterator> byKind_;  // views into order_'s kinds
};

}  // namespace quorix::server

// Lines of the client log counted by their kind, per minute, so that a
// flood costs a line a minute and yet nothing goes unsaid.
//
// A kind is the line's text with the address it names left out ("SERVERUP
// from * refused: not the server"). A kind is watched for a minute from its
// first line: its lines are written as they come, up to kLinesWrittenInFull
// in all; after that they are counted. When the minute ends with lines
// counted, one summary line says how many and from how many addresses: the
// counted line itself when they all came from one address, otherwise the
// kind, followed by " (repeated N more times in the last minute, from M
// addresses)". A kind that keeps coming is counted from the start of each
// further minute, each with a summary of its own; a minute without any ends
// the watch. The summaries are written when their minute ends, by a thread
// started with the first line counted, and what is counted when the log is
// destroyed gets its summary then.
//
// At most kMaxWatchedKinds kinds are watched at once (beyond that a line is
// written as it comes) and kMaxAddressesCounted addresses told apart per
// summary.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Common/repeat_tally.h"

namespace quorix::client {

class CountedClientLog {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::uint32_t kLinesWrittenInFull = 10;
  static constexpr std::size_t kMaxWatchedKinds = 256;
  static constexpr std::size_t kMaxAddressesCounted = kMaxRepeatAddresses;

  explicit CountedClientLog(Clock::duration window = std::chrono::minutes(1));
  ~CountedClientLog();
  CountedClientLog(const CountedClientLog&) = delete;
  CountedClientLog& operator=(const CountedClientLog&) = delete;

  // Writes "<line>, Code = <code>" to the client log unless the minute of
  // its kind already had its full lines; then counts it. Summaries that fell
  // due by now are written first. Returns whether the line was written.
  bool write(const std::string& kind, std::uint32_t address, const std::string& line, int code);
  bool write(const std::string& kind, std::uint32_t address, const std::string& line, int code, Clock::time_point now);

  // " (repeated N more times in the last minute, from M addresses)".
  static std::string countText(std::uint64_t repeats, std::size_t addresses, bool moreAddresses) {
    return repeatCountText(repeats, addresses, moreAddresses);
  }

 private:
  struct Watch {
    std::string kind;
    int code = 0;
    Clock::time_point ends;
    std::uint32_t written = 0;
    std::uint64_t counted = 0;
    std::string firstCounted;  // the first line counted in this minute
    RepeatAddresses addresses;  // of the lines counted

    void count(std::uint32_t address, const std::string& line);
    std::string summary() const;
  };
  using Order = std::list<Watch>;  // by the end of their minute, earliest first
  struct Summary {
    std::string text;
    int code;
  };

  void collectDueLocked(Clock::time_point now, std::vector<Summary>& due);
  void writeSummariesWhenDue();
  static void writeAll(const std::vector<Summary>& due);

  std::mutex mutex_;
  std::condition_variable wake_;
  Clock::duration window_;
  Order order_;
  std::unordered_map<std::string, Order::iterator> byKind_;
  std::thread summaries_;
  bool closing_ = false;
};

}  // namespace quorix::client

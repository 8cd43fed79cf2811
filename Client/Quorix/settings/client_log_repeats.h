// Lines of the client log counted by their kind and address, per minute,
// so that a flood costs a line a minute and yet nothing goes unsaid.
//
// A kind is the line's text with the address it names left out ("SERVERUP
// from * refused: not the server"). A kind is watched for a minute from its
// first line: its first kLinesWrittenInFull lines are written as they come,
// and beyond them each address's first line of the minute, for up to
// kAddressesNamed addresses (Common/repeat_tally.h); the others are counted.
// (A datagram's sender can be forged at will, so a crowd of senders is
// named only that far: the log is kept from start to end, and grows by at
// most that many lines a minute for each kind.) When the minute ends with
// lines counted, one summary line says how many: the counted line itself
// followed by " (repeated N more times in the last minute, from <address>)"
// when they all came from one address, otherwise the kind followed by "
// (repeated N more times in the last minute, from M addresses, K of them
// from <the busiest>)". A kind that keeps coming is counted from the start
// of each further minute (each address's first line still written), each
// with a summary of its own; a minute without any ends the watch. The
// summaries are written when their minute ends, by a thread started with
// the first line counted, and what is counted when the log is destroyed
// gets its summary then.
//
// At most kMaxWatchedKinds kinds are watched at once (beyond that a line is
// written as it comes) and kMaxAddressesCounted addresses told apart per
// kind and minute.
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
  static constexpr std::uint32_t kLinesWrittenInFull = quorix::kLinesWrittenInFull;
  static constexpr std::size_t kAddressesNamed = 32;
  static constexpr std::size_t kMaxWatchedKinds = 256;
  static constexpr std::size_t kMaxAddressesCounted = kMaxRepeatAddresses;

  explicit CountedClientLog(Clock::duration window = std::chrono::minutes(1));
  ~CountedClientLog();
  CountedClientLog(const CountedClientLog&) = delete;
  CountedClientLog& operator=(const CountedClientLog&) = delete;

  // Writes "<line>, Code = <code>" to the client log unless the minute of
  // its kind already had its full lines and one from this address; then
  // counts it. Summaries that fell due by now are written first. Returns
  // whether the line was written.
  bool write(const std::string& kind, std::uint32_t address, const std::string& line, int code);
  bool write(const std::string& kind, std::uint32_t address, const std::string& line, int code, Clock::time_point now);

 private:
  struct Watch {
    std::string kind;
    int code = 0;
    Clock::time_point ends;
    MinuteTally tally{kAddressesNamed};  // of this minute
    std::string firstCounted;  // the first line counted in this minute

    // Whether the line is written; when not, it is counted.
    bool admit(std::uint32_t address, const std::string& line);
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

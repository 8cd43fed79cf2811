// Wrong logins are answered more and more slowly, per peer address, so that
// nobody can try passwords at the speed of the network. The answers
// themselves stay as they are; only when they go out changes.
//
// An address's first kFreeWrongLogins wrong logins are answered at once (a
// mistyped password costs nothing); each one after that waits twice as
// long as the one before, from one second up to kLongestLoginDelay. Wrong
// answers to one address go out one after another: logins sent side by
// side on several connections wait in line, each its own delay after the
// one before it. A right login, or kWrongLoginMemory without a wrong one,
// clears the address's record.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>

namespace quorix::server {

inline constexpr std::uint32_t kFreeWrongLogins = 3;
inline constexpr std::chrono::milliseconds kFirstLoginDelay{1'000};
inline constexpr std::chrono::milliseconds kLongestLoginDelay{16'000};
inline constexpr std::chrono::minutes kWrongLoginMemory{15};

class LoginThrottle {
 public:
  using Clock = std::chrono::steady_clock;

  struct WrongAnswer {
    Clock::time_point answerAt;        // not before this
    std::uint32_t wrongLogins = 0;     // this one included
    std::chrono::milliseconds delay{0};  // this answer's own delay
    bool worthLogging = false;         // the delay grew, or another hundred wrong logins passed
  };

  // Records a wrong login from the address at now.
  WrongAnswer wrongLogin(std::uint32_t address, Clock::time_point now);
  // Forgets the address's wrong logins.
  void rightLogin(std::uint32_t address);

  // The delay of the n-th wrong login in a row (1 is the first).
  static std::chrono::milliseconds delayOf(std::uint32_t n);

 private:
  struct Record {
    std::uint32_t wrongLogins = 0;
    Clock::time_point lastWrong;
    Clock::time_point lineEnds;  // when the last answer waiting in line goes out
  };

  std::mutex mutex_;
  std::map<std::uint32_t, Record> records_;
};

}  // namespace quorix::server

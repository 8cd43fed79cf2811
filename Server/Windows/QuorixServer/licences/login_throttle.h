// Wrong logins are answered more and more slowly, so that nobody can try
// passwords at the speed of the network, from one address or from many.
// The answers themselves stay as they are; only when they go out changes,
// and a right login is never held back.
//
// Per peer address: the first kFreeWrongLogins wrong logins are answered at
// once (a mistyped password costs nothing); each one after that waits twice
// as long as the one before, from one second up to kLongestLoginDelay. Wrong
// answers to one address go out one after another: logins sent side by side
// on several connections wait in line, each its own delay after the one
// before it. A right login, or kWrongLoginMemory without a wrong one, clears
// the address's record.
//
// Over all addresses together the same rule holds with kFreeWrongLoginsOverall
// free ones: however many addresses guess, their wrong answers go out no
// faster than those of one address. A right login does not clear this
// record; kWrongLoginMemory without any wrong login does.
//
// A wrong answer waits on its request's thread. So that guesses cannot take
// every thread, a wrong login is refused (closed without an answer) when its
// answer would wait longer than kLongestWrongAnswerWait, or when
// kMostWaitingWrongAnswers answers already wait.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>

namespace quorix::server {

inline constexpr std::uint32_t kFreeWrongLogins = 3;
inline constexpr std::uint32_t kFreeWrongLoginsOverall = 10;
inline constexpr std::chrono::milliseconds kFirstLoginDelay{1'000};
inline constexpr std::chrono::milliseconds kLongestLoginDelay{16'000};
inline constexpr std::chrono::minutes kWrongLoginMemory{15};
inline constexpr std::chrono::milliseconds kLongestWrongAnswerWait{2 * kLongestLoginDelay};
inline constexpr std::size_t kMostWaitingWrongAnswers = 32;

class LoginThrottle {
 public:
  using Clock = std::chrono::steady_clock;

  struct WrongAnswer {
    Clock::time_point answerAt;          // not before this
    std::uint32_t wrongLogins = 0;       // of the address, this one included
    std::uint32_t wrongLoginsOverall = 0;  // of all addresses, this one included
    std::chrono::milliseconds delay{0};  // the address's delay for this answer
    std::chrono::milliseconds overallDelay{0};  // the delay over all addresses
    bool refused = false;                // closed without an answer
    bool waits = false;                  // counted among the waiting: call answered() once sent
    bool worthLogging = false;           // the address's delay grew, or another hundred passed
    bool overallWorthLogging = false;    // the delay over all addresses grew, or another hundred passed
  };

  // Records a wrong login from the address at now and says when, or
  // whether, it is answered.
  WrongAnswer wrongLogin(std::uint32_t address, Clock::time_point now);
  // A waiting answer went out (or its request ended before).
  void answered(const WrongAnswer& answer);
  // Forgets the address's wrong logins.
  void rightLogin(std::uint32_t address);

  // The delay of the n-th wrong login in a row of an address (1 is the
  // first), and over all addresses.
  static std::chrono::milliseconds delayOf(std::uint32_t n) { return delayAfterFree(n, kFreeWrongLogins); }
  static std::chrono::milliseconds overallDelayOf(std::uint32_t n) {
    return delayAfterFree(n, kFreeWrongLoginsOverall);
  }

  std::size_t waitingAnswers() const;

 private:
  struct Record {
    std::uint32_t wrongLogins = 0;
    Clock::time_point lastWrong;
    Clock::time_point lineEnds;  // when the last answer waiting in line goes out
  };

  static std::chrono::milliseconds delayAfterFree(std::uint32_t n, std::uint32_t free);
  static bool forgotten(const Record& record, Clock::time_point now);

  mutable std::mutex mutex_;
  std::map<std::uint32_t, Record> records_;
  Record overall_;
  std::size_t waiting_ = 0;
};

}  // namespace quorix::server

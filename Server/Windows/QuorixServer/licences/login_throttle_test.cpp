#include "Server/Windows/QuorixServer/licences/login_throttle.h"

#include <gtest/gtest.h>

namespace quorix::server {
namespace {

using namespace std::chrono_literals;
using Clock = LoginThrottle::Clock;

TEST(LoginThrottle, EachWrongLoginAfterTheFreeOnesWaitsTwiceAsLongUpToTheLongestDelay) {
  const struct {
    std::uint32_t n;
    std::chrono::milliseconds delay;
  } cases[] = {{1, 0ms},     {2, 0ms},     {3, 0ms},      {4, 1000ms},      {5, 2000ms},
               {6, 4000ms},  {7, 8000ms},  {8, 16'000ms}, {9, 16'000ms},    {1'000'000, 16'000ms}};
  for (const auto& c : cases) EXPECT_EQ(LoginThrottle::delayOf(c.n), c.delay) << c.n;
}

TEST(LoginThrottle, WrongLoginsOfOneAddressWaitInLineAndOtherAddressesDoNot) {
  LoginThrottle throttle;
  const Clock::time_point now = Clock::now();
  for (std::uint32_t i = 1; i <= 3; ++i) {
    const LoginThrottle::WrongAnswer answer = throttle.wrongLogin(7, now);
    EXPECT_EQ(answer.answerAt, now) << i;
    EXPECT_FALSE(answer.worthLogging);
  }
  // Sent side by side, the fourth and fifth are answered one after the other.
  const LoginThrottle::WrongAnswer fourth = throttle.wrongLogin(7, now);
  const LoginThrottle::WrongAnswer fifth = throttle.wrongLogin(7, now);
  EXPECT_EQ(fourth.answerAt, now + 1s);
  EXPECT_EQ(fifth.answerAt, now + 3s);
  EXPECT_EQ(fifth.wrongLogins, 5u);
  EXPECT_TRUE(fourth.worthLogging);
  EXPECT_TRUE(fifth.worthLogging);
  // Another address starts with its own free logins.
  EXPECT_EQ(throttle.wrongLogin(8, now).answerAt, now);

  // A right login clears the record.
  throttle.rightLogin(7);
  EXPECT_EQ(throttle.wrongLogin(7, now + 4s).answerAt, now + 4s);
  EXPECT_EQ(throttle.wrongLogin(7, now + 4s).wrongLogins, 2u);

  // So does a long quiet time.
  for (int i = 0; i < 5; ++i) (void)throttle.wrongLogin(9, now);
  const LoginThrottle::WrongAnswer later = throttle.wrongLogin(9, now + kWrongLoginMemory + 1min);
  EXPECT_EQ(later.wrongLogins, 1u);
  EXPECT_EQ(later.answerAt, now + kWrongLoginMemory + 1min);
}

// Over all addresses the same rule: each address's first wrong login is
// free, but after the first ten of all of them the answers go out one
// after another, 1, 2, 4, 8 and 16 s apart; one that would wait longer than
// the longest wait is refused at once, and a right login clears only its
// own address.
TEST(LoginThrottle, WrongLoginsOfManyAddressesShareOneLineAndTheLongestWaitIsRefused) {
  LoginThrottle throttle;
  const Clock::time_point now = Clock::now();
  const struct {
    std::uint32_t n;  // the n-th wrong login overall, each from an address of its own
    std::chrono::milliseconds answerAfter;
    bool refused;
  } cases[] = {{1, 0ms, false},       {10, 0ms, false},      {11, 1'000ms, false}, {12, 3'000ms, false},
               {13, 7'000ms, false},  {14, 15'000ms, false}, {15, 31'000ms, false}, {16, 0ms, true},
               {17, 0ms, true}};
  std::uint32_t n = 0;
  for (const auto& c : cases) {
    LoginThrottle::WrongAnswer answer;
    while (n < c.n) answer = throttle.wrongLogin(1000 + ++n, now);
    EXPECT_EQ(answer.wrongLogins, 1u) << c.n;
    EXPECT_EQ(answer.wrongLoginsOverall, c.n);
    EXPECT_EQ(answer.refused, c.refused) << c.n;
    if (!c.refused) {
      EXPECT_EQ(answer.answerAt - now, Clock::duration(c.answerAfter)) << c.n;
    }
    EXPECT_EQ(answer.waits, !c.refused && c.answerAfter.count() > 0) << c.n;
  }
  EXPECT_EQ(throttle.waitingAnswers(), 5u);
  // A right login does not clear the record of all addresses.
  throttle.rightLogin(1001);
  EXPECT_TRUE(throttle.wrongLogin(1001, now).refused);
  // Answers sent leave room, and the line moves on in time.
  LoginThrottle::WrongAnswer sent;
  sent.waits = true;
  for (int i = 0; i < 5; ++i) throttle.answered(sent);
  EXPECT_EQ(throttle.waitingAnswers(), 0u);
  const LoginThrottle::WrongAnswer later = throttle.wrongLogin(2000, now + 31s);
  EXPECT_FALSE(later.refused);
  EXPECT_EQ(later.answerAt, now + 31s + kLongestLoginDelay);
}

}  // namespace
}  // namespace quorix::server

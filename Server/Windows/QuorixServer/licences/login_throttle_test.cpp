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

}  // namespace
}  // namespace quorix::server

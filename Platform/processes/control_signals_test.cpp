#include "Platform/processes/control_signals.h"

#include <gtest/gtest.h>

#include <csignal>

namespace quorix::platform {
namespace {

TEST(ControlSignals, EachSignalEndsTheWaitWithItsMeaningAndHangUpIsPassedOver) {
  takeControlSignals();
  // Blocked now: each signal waits, pending, for the wait below.
  struct Case {
    const char* name;
    int signal;  // 0: requestEnd, -1: requestExit
    ControlSignal expected;
  } cases[] = {
      {"end requested by a thread", 0, ControlSignal::EndRequested},
      {"exit requested by a thread", -1, ControlSignal::ExitRequested},
      {"interrupt", SIGINT, ControlSignal::Interrupt},
      {"terminate", SIGTERM, ControlSignal::Terminate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(std::raise(SIGHUP), 0);
    if (c.signal == 0) {
      requestEnd();
    } else if (c.signal == -1) {
      requestExit();
    } else {
      ASSERT_EQ(std::raise(c.signal), 0);
    }
    EXPECT_EQ(waitForControlSignal(), c.expected);
  }
  // A broken pipe is no signal that ends the program.
  EXPECT_EQ(std::raise(SIGPIPE), 0);
}

}  // namespace
}  // namespace quorix::platform

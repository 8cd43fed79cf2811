#include "Platform/processes/terminal.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace quorix::platform {
namespace {

TEST(Terminal, EchoGoesOffAndOnOnATerminalOnly) {
  int controller = -1, terminal = -1;
  ASSERT_EQ(::openpty(&controller, &terminal, nullptr, nullptr, nullptr), 0);
  EXPECT_TRUE(isTerminal(terminal));
  termios settings{};
  ASSERT_TRUE(setTerminalEcho(terminal, false));
  ASSERT_EQ(::tcgetattr(terminal, &settings), 0);
  EXPECT_EQ(settings.c_lflag & ECHO, 0u);
  ASSERT_TRUE(setTerminalEcho(terminal, true));
  ASSERT_EQ(::tcgetattr(terminal, &settings), 0);
  EXPECT_NE(settings.c_lflag & ECHO, 0u);
  ::close(controller);
  ::close(terminal);

  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  EXPECT_FALSE(isTerminal(pipeEnds[0]));
  EXPECT_FALSE(setTerminalEcho(pipeEnds[0], false));
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
}

}  // namespace
}  // namespace quorix::platform

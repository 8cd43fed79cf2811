#include "Platform/processes/terminal.h"

#include <termios.h>
#include <unistd.h>

namespace quorix::platform {

bool isTerminal(int fd) { return ::isatty(fd) == 1; }

bool setTerminalEcho(int fd, bool on) {
  termios settings{};
  if (::tcgetattr(fd, &settings) != 0) return false;
  if (on) {
    settings.c_lflag |= ECHO;
  } else {
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  }
  return ::tcsetattr(fd, TCSAFLUSH, &settings) == 0;
}

}  // namespace quorix::platform

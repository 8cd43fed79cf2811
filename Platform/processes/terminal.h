// The terminal a command-line program reads from: whether a descriptor is
// one, and its echo switched off while a password is typed.
#pragma once

namespace quorix::platform {

// True when fd is a terminal.
bool isTerminal(int fd);

// Switches the terminal's echo of typed characters on or off; false when
// fd is no terminal or its settings cannot be changed.
bool setTerminalEcho(int fd, bool on);

}  // namespace quorix::platform

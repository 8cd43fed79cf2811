// The state of the keyboard's three lock keys, read from the LEDs the
// kernel lists: an LED named "<device>::capslock", "::numlock" or
// "::scrolllock" that is lit means the lock is on. A machine without such
// LEDs (or where they cannot be read) reports every lock off.
#pragma once

#include <string>

namespace quorix::platform {

struct KeyboardLocks {
  bool caps = false;
  bool num = false;
  bool scroll = false;

  bool operator==(const KeyboardLocks&) const = default;
};

// Reads the LEDs under ledsFolder; a lock counts as on when any keyboard's
// LED for it is lit.
KeyboardLocks readKeyboardLocks(const std::string& ledsFolder = "/sys/class/leds");

}  // namespace quorix::platform

// The scale of the long tests on the simulated LAN. The normal run keeps
// each scenario and its checks at a size that fits the suite's time; with
// QUORIX_LAN_FULL_SCALE=1 in the environment they run at the full size of
// the case they reproduce.
#pragma once

#include <cstdlib>
#include <cstring>

namespace quorix::testing {

// True when QUORIX_LAN_FULL_SCALE is set to 1.
inline bool lanFullScale() {
  const char* value = std::getenv("QUORIX_LAN_FULL_SCALE");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

}  // namespace quorix::testing

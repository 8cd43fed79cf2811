// The remote installer, as far as the frame calls it. It does the least that keeps the frame correct.
#pragma once

#include <cstdint>
#include <vector>

namespace quorix::client {

class CRemoteInstaller {
 public:
  int OnRequest(const std::vector<std::uint8_t>&) { return 0; }
};

}  // namespace quorix::client

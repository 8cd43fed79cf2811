// The frame's neighbours among the administrator views, as far as the frame
// calls them. Each does the least that keeps the frame correct: a PC list
// request fails at once.
#pragma once

#include <cstdint>
#include <vector>

namespace quorix::client {

class CNetworkPcList {
 public:
  bool busy = false;
  void FreeList() {}
  // Returns 1 when a request started; it has no server request and reports
  // failure at once through the frame's completion message.
  int RequestList(bool) { return busy ? 0 : 1; }
};

class CRemoteInstaller {
 public:
  int OnRequest(const std::vector<std::uint8_t>&) { return 0; }
};

}  // namespace quorix::client

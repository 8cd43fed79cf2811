// The frame's neighbours among the reminders window and the remote
// installer, as far as the frame calls them. Each does the least that keeps
// the frame correct.
#pragma once

#include <cstdint>
#include <vector>

namespace quorix::client {

class CRemindersWindowManager {
 public:
  void ShowRemindersWindow() {}
};

class CRemoteInstaller {
 public:
  int OnRequest(const std::vector<std::uint8_t>&) { return 0; }
};

}  // namespace quorix::client

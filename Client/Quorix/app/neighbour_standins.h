// The frame's neighbours among the note windows and the reminders window, as
// far as the frame calls them. Each does the least that keeps the frame
// correct: no note windows are open.
#pragma once

#include <cstdint>
#include <vector>

namespace quorix::client {

class CRemindersWindowManager {
 public:
  void ShowRemindersWindow() {}
};

class CNoteManager {
 public:
  void SaveAllNotes() {}
  void NewNote() {}
  void BringNotesToFront() {}
  void HideAllNotes() {}
  void RestoreShownNotes(int) {}
  void OnSendReport(const std::vector<std::uint8_t>&) {}
};

class CNotesBrowserManager {
 public:
  void ShowBrowser() {}
};

class CRemoteInstaller {
 public:
  int OnRequest(const std::vector<std::uint8_t>&) { return 0; }
};

}  // namespace quorix::client

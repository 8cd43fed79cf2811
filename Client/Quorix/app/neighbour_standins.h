// The frame's neighbours among the note windows, the reminders window and
// the administrator views, as far as the frame calls them. Each does the
// least that keeps the frame correct: no note windows are open, and a PC
// list request fails at once.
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

class CNetworkPcList {
 public:
  bool busy = false;
  void FreeList() {}
  // Returns 1 when a request started; it has no server request and reports
  // failure at once through the frame's completion message.
  int RequestList(bool) { return busy ? 0 : 1; }
};

}  // namespace quorix::client

// The least stand-ins for the services the shell calls in subsystems that
// are built later (notes, reminders, the administrator views). Each keeps the
// interface the shell uses and does the least that keeps the shell correct:
// an empty reminder store that reports no reminders, a post office with no
// notes, a PC list that reports failure. Their owners replace them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorix::client {

class CReminderStore {
 public:
  int Open(const std::string&) {
    if (open_) return -2;
    open_ = true;
    return 1;
  }
  int Close() {
    if (!open_) return -4;
    open_ = false;
    return 2;
  }
  // 10: rebuilt (nothing falls due); -4 when the file is not open.
  int BuildPending() { return open_ ? 10 : -4; }
  int CheckPending() { return 1; }
  bool isOpen() const { return open_; }

 private:
  bool open_ = false;
};

class CRemindersWindowManager {
 public:
  void ShowRemindersWindow() {}
  void RefreshRemindersWindow() {}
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
  // Returns 1 when a request started; the stand-in has no server request and
  // reports failure at once through the frame's completion message.
  int RequestList(bool) { return busy ? 0 : 1; }
};

class CRemoteInstaller {
 public:
  int OnRequest(const std::vector<std::uint8_t>&) { return 0; }
};

}  // namespace quorix::client

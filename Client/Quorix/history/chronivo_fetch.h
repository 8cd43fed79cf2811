// The main frame's side of history of the day: when a fetch starts, the
// worker that calls the history library, and when and where an item shows.
//
// State: a fetch runs (one worker at a time); the first display is pending
// (no item shown since the start; cleared once, never set again); a manual
// request is pending (the user asked and has not had an answer).
//
//   start-up          the fetch timer (2.1 s) when the component is
//                     registered and the display is switched on
//   fetch timer       first display pending: automatic fetch; else a pending
//                     manual request: manual fetch; then every 15 minutes
//                     while the component and the switch stay on
//   tray command      manual fetch, or "No Chronivo server found"
//   item ready        shown (manual: always, in the open window; automatic:
//                     the first one whatever the date, later once a day, and
//                     only when no window is open); four empty texts after a
//                     manual request: "No Chronivo server found."
//   window Close      position stored, window closed
//   window Next       manual fetch
//
// Every box is shown on the thread that drives this object (the UI thread);
// an "in progress" box is never stacked on another.
#pragma once

#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "Client/Quorix/history/chronivo_texts.h"

namespace quorix::client {

inline constexpr int kChronivoClose = 32824;
inline constexpr int kChronivoNext = 32825;
inline constexpr const char* kNoChronivoServer = "No Chronivo server found";
inline constexpr const char* kNoChronivoServerAfterFetch = "No Chronivo server found.";
inline constexpr const char* kChronivoInProgress = "Chronivo in progress";
inline constexpr const char* kUnableToCreateThread = "Unable to create thread.";

// What the fetch needs of the frame, all called on the UI thread.
class ChronivoHost {
 public:
  virtual ~ChronivoHost() = default;
  virtual bool IsChronivoServerRegistered() = 0;
  virtual bool DisplayChronivo() = 0;
  virtual void SetFetchTimer(int periodMs) = 0;
  virtual void KillFetchTimer() = 0;
  virtual void ShowBox(const std::string& text, const std::string& kind) = 0;
  virtual std::time_t Now() = 0;
  virtual SystemTime Today() = 0;
  virtual bool IsDueToday(std::time_t now) = 0;
  virtual void SetLastDisplayDate(std::time_t now) = 0;
  // The history window: whether it is open; show the texts in it (creating
  // and placing it at the saved position when it is not); close it, storing
  // its position.
  virtual bool WindowOpen() = 0;
  virtual bool ShowInWindow(const ChronivoDisplay& display) = 0;
  virtual void CloseWindow() = 0;
};

// Calls the history library on the worker thread: fills the item and
// returns true, or returns false (the item then stays empty).
using ChronivoLibraryCall = std::function<bool(ChronivoItem&)>;
// Hands a finished fetch back to the UI thread (the frame posts it).
using ChronivoReadyPost = std::function<void(bool manual, ChronivoItem item)>;

class ChronivoFetch {
 public:
  ChronivoFetch(ChronivoHost& host, ChronivoLibraryCall library, ChronivoReadyPost post);
  // Waits for a running worker: it only ever posts its result.
  ~ChronivoFetch();
  ChronivoFetch(const ChronivoFetch&) = delete;
  ChronivoFetch& operator=(const ChronivoFetch&) = delete;

  void Start();
  void OnFetchTimer();
  void OnChronivoCommand();
  void StartChronivoFetch(bool manual);
  void OnChronivoReady(bool manual, const ChronivoItem& item);
  void OnWindowCommand(int command);

  bool fetchRunning() const { return running_; }
  bool firstDisplayPending() const { return firstDisplayPending_; }
  bool manualRequestPending() const { return manualPending_; }

 private:
  void ShowChronivoItem(bool manual, const ChronivoItem& item);
  bool fetchAllowed();
  void joinWorker();

  ChronivoHost& host_;
  ChronivoLibraryCall library_;
  ChronivoReadyPost post_;
  bool running_ = false;
  bool firstDisplayPending_ = true;
  bool manualPending_ = false;
  std::thread worker_;
};

// The real library call: GetTodayChronivo with the fixed arguments, the
// texts copied and given back with FreeTodayChronivo.
bool CallChronivoLibrary(ChronivoItem& item);
// Whether the history component is registered on this PC.
bool ChronivoComponentRegistered();

}  // namespace quorix::client

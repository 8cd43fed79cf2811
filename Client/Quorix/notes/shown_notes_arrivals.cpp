// The post office showing the notes that arrive: each note the receiving
// thread files is marked as arrived before its show request is posted; the
// request queues it, and the queue is seen to a step at a time from the
// event loop, each step bounded in the notes it handles, the windows it
// opens and its time, so that input (the tray menu) and a request to quit
// get through between the steps however many notes come at once.
//
// A step opens a window for a note only while fewer than kMostOpenWindows
// are open, as a restore does. Every other note waits in the Inbox as it
// was filed, without a window: it joins an open browser's list all the
// same, and is counted among the waiting notes, which the tray's tip shows,
// until a window shows it or it leaves the Inbox. Once the queue is seen
// to, the client log says how many notes wait, when notes were left
// waiting meanwhile.
#include <strings.h>

#include <chrono>

#include "Client/Quorix/notes/browser_manager.h"
#include "Client/Quorix/notes/post_office.h"
#include "Client/Quorix/notes/shown_notes.h"
#include "Client/Quorix/settings/client_log.h"

namespace quorix::client {

namespace code = notes_code;

namespace {

// What one step may do before it hands the event loop back.
constexpr std::size_t kArrivalsPerStep = 500;
constexpr int kArrivalWindowsPerStep = 4;
constexpr std::chrono::milliseconds kArrivalStepTime{40};

bool isInbox(const std::string& folder) {
  return folder.size() == std::char_traits<char>::length(kInboxFolder) &&
         strncasecmp(folder.c_str(), kInboxFolder, folder.size()) == 0;
}

}  // namespace

std::string waitingNotesTip(std::size_t waiting) {
  if (waiting == 0) return {};
  if (waiting == 1) return "1 note waits in the Inbox";
  return std::to_string(waiting) + " notes wait in the Inbox";
}

std::string trayTipWithWaitingNotes(const std::string& connectionTip, std::size_t waiting) {
  const std::string line = waitingNotesTip(waiting);
  return line.empty() ? connectionTip : connectionTip + "\n" + line;
}

void CNoteManager::markArrived(std::uint32_t noteId) {
  std::lock_guard lock(arrivedMutex_);
  arrived_.insert(noteId);
}

bool CNoteManager::takeArrived(const std::string& folder, std::uint32_t noteId) {
  if (!isInbox(folder)) return false;
  std::lock_guard lock(arrivedMutex_);
  return arrived_.erase(noteId) != 0;
}

void CNoteManager::queueArrival(std::uint32_t noteId) {
  arrivalsToShow_.push_back(noteId);
  if (services_.runLater) {
    scheduleArrivalStep();
    return;
  }
  // Without an event loop to come back from, every step runs now.
  while (!arrivalsToShow_.empty()) showArrivalsStep();
}

void CNoteManager::scheduleArrivalStep() {
  if (arrivalStepScheduled_ || arrivalsToShow_.empty()) return;
  arrivalStepScheduled_ = true;
  services_.runLater([this, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.expired()) return;
    arrivalStepScheduled_ = false;
    showArrivalsStep();
    scheduleArrivalStep();
  });
}

void CNoteManager::showArrivalsStep() {
  const auto started = std::chrono::steady_clock::now();
  std::size_t handled = 0;
  int opened = 0;
  while (!arrivalsToShow_.empty() && handled < kArrivalsPerStep && opened < kArrivalWindowsPerStep &&
         std::chrono::steady_clock::now() - started < kArrivalStepTime) {
    const std::uint32_t noteId = arrivalsToShow_.front();
    arrivalsToShow_.pop_front();
    ++handled;
    if (!mainWindow()) continue;
    if (FindOpenNote(noteId, kInboxFolder) == 1) continue;
    if (windows_.size() >= kMostOpenWindows) {
      leaveWaiting(noteId);
      continue;
    }
    if (openStoredNote(kInboxFolder, noteId, 1) == 1) ++opened;
  }
  if (arrivalsToShow_.empty() && leftWaiting_ > 0) {
    LogError("Notes that arrived wait in the Inbox (too many notes open)",
             static_cast<int>(std::min<std::size_t>(waiting_.size(), 0x7FFFFFFF)));
    leftWaiting_ = 0;
  }
}

void CNoteManager::leaveWaiting(std::uint32_t noteId) {
  // An open browser lists it as it lists the notes that are shown.
  if (services_.browser != nullptr) {
    NoteRecord record;
    if (readNoteHeader(kInboxFolder, noteId, record)) services_.browser->NoteSaved(&record);
  }
  ++leftWaiting_;
  if (waiting_.insert(noteId).second) tellWaitingChanged();
}

void CNoteManager::stopWaiting(const std::string& folder, std::uint32_t noteId) {
  if (isInbox(folder) && waiting_.erase(noteId) != 0) tellWaitingChanged();
}

void CNoteManager::tellWaitingChanged() {
  if (services_.waitingChanged) services_.waitingChanged(waiting_.size());
}

}  // namespace quorix::client

// The post office reopening the notes that were left on the screen (at
// start) or asked back (Reload): a step at a time from the event loop, each
// step bounded in the notes it reads, the windows it opens and its time, so
// that the program answers input and a request to quit meanwhile however
// many notes there are.
//
// A restore walks the store's folders in the order they are listed, and in
// each folder its notes in id order, listed once when the walk reaches the
// folder. Every note is read once; whether a window already shows it is
// looked up in a set of the open notes, so a restore's work grows with the
// number of notes alone. It opens windows only while fewer than
// kMostOpenWindows are open: the notes beyond stay in their folders,
// still marked shown, and are counted in the client log. Restores asked
// for while one runs follow it in turn; Hide All ends them.
#include <algorithm>
#include <chrono>
#include <unordered_set>

#include "Client/Quorix/notes/post_office.h"
#include "Client/Quorix/notes/stream_helpers.h"
#include "Client/Quorix/records/element_names.h"
#include "Client/Quorix/settings/client_log.h"
#include "Common/note_frame.h"

namespace quorix::client {

using compound::Result;
namespace code = notes_code;

namespace {

// What one step may do before it hands the event loop back.
constexpr std::size_t kNotesReadPerStep = 500;
constexpr int kWindowsPerStep = 8;
constexpr std::chrono::milliseconds kStepTime{40};

// The body of a note; a missing or unreadable body reads as an empty one,
// so a note whose body was lost still shows.
std::vector<std::uint8_t> bodyOf(compound::Storage& folder, std::uint32_t noteId) {
  std::vector<std::uint8_t> body;
  std::u16string name;
  compound::Stream stream;
  if (MakeBodyElementName(noteId, name) == 1 && folder.openStream(name, compound::Access::read, stream) == Result::ok) {
    ReadWholeStream(stream, kMaxBodyLength, body);
  }
  return body;
}

// Whether the note's header stream is still in the folder (a note may go
// between the steps of a restore).
bool headerPresent(compound::Storage& folder, std::uint32_t noteId) {
  std::u16string name;
  compound::Stream stream;
  return MakeElementName(noteId, name) == 1 &&
         folder.openStream(name, compound::Access::read, stream) != Result::notFound;
}

}  // namespace

int CNoteManager::RestoreShownNotes(int displayState) {
  if (!mainWindow()) return 0;
  RestoreJob job;
  job.displayState = displayState;
  {
    auto lock = services_.store->Lock();
    if (services_.store->ListFolders(job.folders) != code::kFoldersListed) return 0;
  }
  restores_.push_back(std::move(job));
  if (services_.runLater) {
    scheduleRestoreStep();
    return 1;
  }
  // Without an event loop to come back from, every step runs now.
  int result = 1;
  while (!restores_.empty()) {
    if (restoreStep() == RestoreStep::Stopped) result = 0;
  }
  return result;
}

void CNoteManager::scheduleRestoreStep() {
  if (restoreStepScheduled_ || restores_.empty()) return;
  restoreStepScheduled_ = true;
  services_.runLater([this, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.expired()) return;
    restoreStepScheduled_ = false;
    if (restores_.empty()) return;
    restoreStep();
    scheduleRestoreStep();
  });
}

void CNoteManager::finishRestore(bool stopped) {
  const RestoreJob& job = restores_.front();
  if (job.leftClosed > 0) {
    LogError("Notes left on the screen and not opened again (too many notes open)",
             static_cast<int>(std::min<std::size_t>(job.leftClosed, 0x7FFFFFFF)));
  }
  if (stopped) LogError("Reopening the notes left on the screen stopped at a note that cannot be read", 0);
  restores_.pop_front();
}

CNoteManager::RestoreStep CNoteManager::restoreStep() {
  std::vector<ReopenedBody> reopened;
  const RestoreStep step = restoreStepLocked(reopened);
  for (ReopenedBody& note : reopened) {
    if (!isListed(note.window)) continue;
    note.window->LoadBody(std::move(note.body));
    note.window->setBodyModified(false);
  }
  return step;
}

CNoteManager::RestoreStep CNoteManager::restoreStepLocked(std::vector<ReopenedBody>& reopened) {
  RestoreJob& job = restores_.front();
  if (!mainWindow()) {
    finishRestore(true);
    return RestoreStep::Stopped;
  }
  const auto started = std::chrono::steady_clock::now();
  std::size_t read = 0;
  int opened = 0;
  auto lock = services_.store->Lock();
  while (job.folder < job.folders.size()) {
    const std::string& name = job.folders[job.folder];
    compound::Storage folder;
    if (services_.store->OpenFolder(name, folder) != code::kFoldersListed) {
      finishRestore(true);
      return RestoreStep::Stopped;
    }
    if (!job.folderListed) {
      // The folder's notes, listed once; every element must be a note's.
      std::vector<compound::ElementInfo> elements;
      if (folder.enumerate(elements) != Result::ok) {
        finishRestore(true);
        return RestoreStep::Stopped;
      }
      job.ids.clear();
      for (const compound::ElementInfo& element : elements) {
        std::string elementName;
        WideToAnsi(element.name, elementName);
        std::uint32_t noteId = 0;
        if (ParseElementId(elementName, &noteId) != 1) {
          finishRestore(true);
          return RestoreStep::Stopped;
        }
        if (elementName[0] == 'C' && element.size > 0) job.ids.push_back(noteId);
      }
      std::sort(job.ids.begin(), job.ids.end());
      job.next = 0;
      job.folderListed = true;
    }
    std::unordered_set<std::uint32_t> open;
    for (const NoteWindow* window : windows_) {
      if (window->record.folder == name) open.insert(window->record.noteId);
    }
    bool changed = false;
    bool stepOver = false;
    while (job.next < job.ids.size()) {
      if (read >= kNotesReadPerStep || opened >= kWindowsPerStep ||
          std::chrono::steady_clock::now() - started >= kStepTime) {
        stepOver = true;
        break;
      }
      const std::uint32_t noteId = job.ids[job.next++];
      ++read;
      if (open.count(noteId) != 0) continue;
      NoteRecord record;
      record.folder = name;
      if (!ReadNoteHeaderStream(folder, noteId, record)) {
        if (!headerPresent(folder, noteId)) continue;
        if (changed) folder.commit();
        finishRestore(true);
        return RestoreStep::Stopped;
      }
      if (record.displayState != job.displayState) continue;
      if (windows_.size() >= kMostOpenWindows) {
        ++job.leftClosed;
        continue;
      }
      if (!reopenNote(folder, name, record, reopened)) {
        if (changed) folder.commit();
        finishRestore(true);
        return RestoreStep::Stopped;
      }
      ++opened;
      changed = true;
    }
    if (changed && folder.commit() != Result::ok) {
      finishRestore(true);
      return RestoreStep::Stopped;
    }
    if (stepOver) return RestoreStep::More;
    ++job.folder;
    job.folderListed = false;
    job.ids.clear();
  }
  finishRestore(false);
  return RestoreStep::Done;
}

bool CNoteManager::reopenNote(compound::Storage& folder, const std::string& folderName, const NoteRecord& stored,
                              std::vector<ReopenedBody>& reopened) {
  NoteRecord record = stored;
  NoteWindow* window =
      createWindow(kDefaultPosition, kDefaultPosition, record.right - record.left, record.bottom - record.top);
  if (window == nullptr) return false;
  record.folder = folderName;
  record.displayState = kNoteShown;
  windows_.push_back(window);
  window->SetRecord(record);
  reopened.push_back({window, bodyOf(folder, record.noteId)});
  window->stored = true;
  window->modified = false;
  window->setBodyModified(false);
  stopWaiting(folderName, record.noteId);
  // Written back as shown; the folder is committed once the step is over.
  WriteNoteHeaderStream(folder, window->record);
  return true;
}

}  // namespace quorix::client

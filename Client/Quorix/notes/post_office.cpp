// The post office's windows and filing: new, shown, restored, replied and
// forwarded notes, saving, hiding, deleting and raising.
#include "Client/Quorix/notes/post_office.h"

#include <strings.h>

#include <algorithm>
#include <ctime>

#include "Client/Quorix/notes/browser_manager.h"
#include "Client/Quorix/notes/stream_helpers.h"
#include "Client/Quorix/records/element_names.h"
#include "Client/Quorix/settings/client_log.h"
#include "Client/Quorix/settings/client_settings.h"
#include "Client/Quorix/settings/message_boxes.h"
#include "Common/note_frame.h"

namespace quorix::client {

using compound::Result;
namespace code = notes_code;

namespace {

void showUnableToSave() { showMessage(kUnableToSave, MessageBoxButtons::Ok, MessageBoxIcon::Information); }

bool sameFolder(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

}  // namespace

bool ReadNoteHeaderStream(compound::Storage& storage, std::uint32_t noteId, NoteRecord& record) {
  std::u16string name;
  return MakeElementName(noteId, name) == 1 && ReadNoteHeaderStream(storage, name, compound::Access::read, record);
}

bool WriteNoteHeaderStream(compound::Storage& storage, const NoteRecord& record) {
  std::u16string name;
  if (MakeElementName(record.noteId, name) != 1) return false;
  compound::Stream stream;
  if (storage.createStream(name, compound::CreateMode::replace, stream) != Result::ok) return false;
  const bool written = WriteNoteRecord(&record, &stream) == 1;
  return stream.release() == Result::ok && written;
}

CNoteManager::CNoteManager(PostOfficeServices services) : services_(std::move(services)) {
  mailbox_->owner = this;
  mailbox_->post = services_.postToWindowThread;
  if (services_.store != nullptr) {
    services_.store->setChangeListener([this](const NotesChange& change) { onNotesChanged(change); });
  }
}

CNoteManager::~CNoteManager() {
  {
    // Notes still on their way stop; nothing of them comes back.
    std::lock_guard lock(mailbox_->mutex);
    mailbox_->owner = nullptr;
  }
  for (InFlightSend& send : sends_) send.job->cancel.raise();
  sends_.clear();
  if (!windows_.empty()) SaveAllNotes();
  for (NoteWindow* window : windows_) window->DestroyWindow();
  windows_.clear();
  if (services_.store != nullptr) services_.store->setChangeListener(nullptr);
}

bool CNoteManager::mainWindow() const {
  return services_.store != nullptr && services_.windows != nullptr &&
         (!services_.hasMainWindow || services_.hasMainWindow());
}

bool CNoteManager::isListed(const NoteWindow* window) const {
  return std::find(windows_.begin(), windows_.end(), window) != windows_.end();
}

void CNoteManager::forget(NoteWindow* window) {
  windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
  // A note on its way goes on without its window.
  for (InFlightSend& send : sends_) {
    if (send.window == window) send.window = nullptr;
  }
}

NoteWindow* CNoteManager::createWindow(int x, int y, int width, int height) {
  NoteWindow* window = services_.windows->CreateNoteWindow(*this);
  if (window == nullptr) return nullptr;
  if (!window->Create(x, y, width, height)) {
    window->DestroyWindow();
    return nullptr;
  }
  return window;
}

int CNoteManager::NewNote() {
  if (!mainWindow()) return 0;
  bool noClutter = false;
  bool newNote = false;
  NoClutterRect rect;
  GetNoClutterSettings(&noClutter, nullptr, &newNote, &rect);
  NoteWindow* window = noClutter && newNote
                           ? createWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top)
                           : createWindow(kDefaultPosition, kDefaultPosition, 200, 200);
  if (window == nullptr) return 0;
  NoteRecord record = window->record;
  record.frameColour = static_cast<std::uint32_t>(readSettingInt(kSectionDefault, "FrameColor"));
  record.bodyColour = static_cast<std::uint32_t>(readSettingInt(kSectionDefault, "ClientColor"));
  record.titleTextColour = static_cast<std::uint32_t>(readSettingInt(kSectionDefault, "TitleTextColor"));
  record.stayOnTop = readSettingInt(kSectionDefault, "StayOnTop") != 0 ? 1 : 0;
  record.showDate = readSettingInt(kSectionDefault, "ShowDate") != 0 ? 1 : 0;
  record.subject = readSettingString(kSectionDefault, "Title");
  record.folder = kDraftFolder;
  record.noteId = 0;
  record.created = static_cast<std::uint32_t>(std::time(nullptr));
  const NoteRect placed = window->windowRect();
  record.left = placed.left;
  record.top = placed.top;
  record.right = placed.right;
  record.bottom = placed.bottom;
  window->SetRecord(record);
  window->modified = true;
  window->stored = false;
  windows_.push_back(window);
  window->BringToFront();
  return 1;
}

int CNoteManager::FindOpenNote(std::uint32_t noteId, const std::string& folder) {
  for (NoteWindow* window : windows_) {
    if (window->record.noteId == noteId && window->record.folder == folder) {
      window->BringToFront();
      return 1;
    }
  }
  return 0;
}

bool CNoteManager::writeBackHeader(NoteWindow* window, std::uint16_t displayState) {
  auto lock = services_.store->Lock();
  compound::Storage folder;
  if (services_.store->OpenFolder(window->record.folder, folder) != code::kFoldersListed) return false;
  window->record.displayState = displayState;
  if (!WriteNoteHeaderStream(folder, window->record)) return false;
  return folder.commit() == Result::ok;
}

// The note's header and body, read under the store's lock; the window takes
// them after it, so that laying out a long body never holds the lock that
// the message socket's handlers need to file the notes that arrive.
bool CNoteManager::readNote(const std::string& folder, std::uint32_t noteId, NoteRecord& record,
                            std::vector<std::uint8_t>& body) {
  auto lock = services_.store->Lock();
  compound::Storage storage;
  compound::Stream stream;
  if (services_.store->OpenNote(folder, noteId, record, storage, stream) != code::kNoteOpened) return false;
  // A body that cannot be read shows as an empty one.
  if (stream && !ReadWholeStream(stream, kMaxBodyLength, body)) body.clear();
  return true;
}

bool CNoteManager::readNoteHeader(const std::string& folder, std::uint32_t noteId, NoteRecord& record) {
  auto lock = services_.store->Lock();
  compound::Storage storage;
  compound::Stream body;
  return services_.store->OpenNote(folder, noteId, record, storage, body) == code::kNoteOpened;
}

int CNoteManager::ShowNote(const std::string& folder, std::uint32_t noteId, int kind) {
  if (!mainWindow()) return 0;
  if (kind == 1 && takeArrived(folder, noteId)) {
    queueArrival(noteId);
    return 1;
  }
  if (FindOpenNote(noteId, folder) == 1) return 1;
  return openStoredNote(folder, noteId, kind);
}

int CNoteManager::openStoredNote(const std::string& folder, std::uint32_t noteId, int kind) {
  NoteRecord record;
  std::vector<std::uint8_t> body;
  if (!readNote(folder, noteId, record, body)) return 0;
  // A note the post office filed (a received one) joins an open browser's
  // list as a saved note does; one the browser opened is listed already.
  if (services_.browser != nullptr) services_.browser->NoteSaved(&record);
  record.displayState = kNoteShown;
  NoteWindow* window = nullptr;
  if (kind == 1) {
    bool noClutter = false;
    bool received = false;
    NoClutterRect rect;
    GetNoClutterSettings(&noClutter, &received, nullptr, &rect);
    const int width = record.right - record.left;
    const int height = record.bottom - record.top;
    window = noClutter && received ? createWindow(rect.left, rect.top, width, height)
                                   : createWindow(kDefaultPosition, kDefaultPosition, width, height);
    if (window != nullptr) {
      const NoteRect placed = window->windowRect();
      record.left = placed.left;
      record.top = placed.top;
      record.right = placed.right;
      record.bottom = placed.bottom;
    }
  } else {
    window = createWindow(record.left, record.top, record.right - record.left, record.bottom - record.top);
  }
  if (window == nullptr) return 0;
  window->SetRecord(record);
  window->LoadBody(std::move(body));
  window->stored = true;
  window->modified = false;
  window->setBodyModified(false);
  windows_.push_back(window);
  writeBackHeader(window, kNoteShown);
  stopWaiting(window->record.folder, window->record.noteId);
  return 1;
}

int CNoteManager::ReplyOrForward(const std::string& folder, std::uint32_t noteId, bool reply, bool toAll) {
  if (!mainWindow()) return 0;
  NoteRecord record;
  std::vector<std::uint8_t> body;
  if (!readNote(folder, noteId, record, body)) return 0;
  NoteWindow* window =
      createWindow(kDefaultPosition, kDefaultPosition, record.right - record.left, record.bottom - record.top);
  if (window == nullptr) return 0;
  record.displayState = kNoteShown;
  const NoteRect placed = window->windowRect();
  record.left = placed.left;
  record.top = placed.top;
  record.right = placed.right;
  record.bottom = placed.bottom;
  record.flags = 0;
  record.noteId = 0;
  record.folder = kDraftFolder;
  // A new note, dated when it is written, not when the note it answers was.
  record.created = static_cast<std::uint32_t>(std::time(nullptr));
  window->SetRecord(record);
  window->LoadBody(std::move(body));
  windows_.push_back(window);
  window->modified = true;
  window->stored = false;
  if (!reply || record.sender.empty()) {
    window->Forward();
  } else {
    window->Reply(toAll);
  }
  window->BringToFront();
  return 1;
}

bool CNoteManager::saveNoteUnlocked(NoteWindow* window) {
  // A stored note that nobody changed is saved already: its folder's file
  // is not even opened.
  window->CollectModified();
  if (!window->modified && window->stored) return true;
  compound::Storage folder;
  if (services_.store->OpenFolder(window->record.folder, folder) != code::kFoldersListed) return false;
  NoteRecord record = window->record;
  if (window->stored) {
    // A stored note whose header is gone, or was replaced by another note's
    // (a different creation time), is filed anew rather than under an id it
    // no longer owns.
    NoteRecord present;
    if (!ReadNoteHeaderStream(folder, record.noteId, present) || present.created != record.created) {
      window->stored = false;
    }
  }
  if (!window->stored) {
    std::uint32_t id = 0;
    if (NextElementId(&folder, &id) != 1 || id > 0xFFFF) return false;
    record.noteId = static_cast<std::uint16_t>(id);
  }
  std::u16string bodyName;
  if (MakeBodyElementName(record.noteId, bodyName) != 1) return false;
  if (!WriteNoteHeaderStream(folder, record)) {
    folder.revert();
    return false;
  }
  const bool bodyChanged = window->modified || window->bodyModified() || !window->stored;
  compound::Stream body;
  Result opened = folder.openStream(bodyName, compound::Access::readWrite, body);
  if (opened == Result::notFound) opened = folder.createStream(bodyName, compound::CreateMode::replace, body);
  bool written = opened == Result::ok;
  if (written && bodyChanged) {
    // The body is written afresh: a shorter body leaves nothing of the old one.
    written = body.setSize(0) == Result::ok && window->WriteBody(body);
  }
  if (body) written = body.release() == Result::ok && written;
  // Header and body reach the folder file together, with this one commit.
  if (!written || folder.commit() != Result::ok) {
    folder.revert();
    return false;
  }
  window->record.noteId = record.noteId;
  window->stored = true;
  window->modified = false;
  window->setBodyModified(false);
  return true;
}

int CNoteManager::SaveNote(NoteWindow* window) {
  if (!mainWindow() || !isListed(window) || !window->windowCreated() || window->record.folder.empty()) return 0;
  // A stored note that nobody changed is saved already, without the
  // store's lock: saving every note at the program's end never waits for a
  // long note that a handler files meanwhile.
  window->CollectModified();
  if (!window->modified && window->stored) return 1;
  {
    auto lock = services_.store->Lock();
    if (!saveNoteUnlocked(window)) return 0;
  }
  if (services_.browser != nullptr) services_.browser->NoteSaved(&window->record);
  return 1;
}

int CNoteManager::HideNote(NoteWindow* window) {
  if (SaveNote(window) != 1) {
    showUnableToSave();
    return 0;
  }
  writeBackHeader(window, kNoteHidden);
  forget(window);
  return 1;
}

int CNoteManager::HideAllNotes() {
  if (!mainWindow()) return 0;
  // Notes still to be reopened stay closed: the person asked for none.
  restores_.clear();
  while (!windows_.empty()) {
    NoteWindow* window = windows_.back();
    if (window->record.folder.empty()) return 0;
    if (SaveNote(window) != 1) {
      showUnableToSave();
      return 0;
    }
    writeBackHeader(window, kNoteHidden);
    forget(window);
    window->DestroyWindow();
  }
  return 1;
}

int CNoteManager::SaveAllNotes() {
  if (windows_.empty()) return 0;
  int result = 1;
  const std::vector<NoteWindow*> listed = windows_;
  for (auto it = listed.rbegin(); it != listed.rend(); ++it) {
    if (!isListed(*it)) continue;
    if (SaveNote(*it) != 1) {
      // Every note gets its chance; each one that fails is shown with the box.
      LogError("Unable to save note", static_cast<int>((*it)->record.noteId));
      (*it)->RaiseNote();
      showUnableToSave();
      result = 0;
    }
  }
  return result;
}

void CNoteManager::LetWindowsGoAtProcessEnd() {
  if (!windows_.empty()) SaveAllNotes();
  windows_.clear();
}

int CNoteManager::DeleteNote(NoteWindow* window) {
  if (!mainWindow() || !isListed(window)) return 0;
  if (window->stored) {
    auto lock = services_.store->Lock();
    compound::Storage folder;
    if (services_.store->OpenFolder(window->record.folder, folder) != code::kFoldersListed) return 0;
    std::u16string header;
    std::u16string body;
    MakeElementName(window->record.noteId, header);
    MakeBodyElementName(window->record.noteId, body);
    const Result bodyGone = folder.destroyElement(body);
    const Result headerGone = folder.destroyElement(header);
    const bool gone = (bodyGone == Result::ok || bodyGone == Result::notFound) &&
                      (headerGone == Result::ok || headerGone == Result::notFound);
    if (!gone || folder.commit() != Result::ok) {
      folder.revert();
      return 0;
    }
  }
  if (services_.browser != nullptr) services_.browser->NoteDeleted(&window->record);
  // A note deleted while it is on its way is not sent.
  for (InFlightSend& send : sends_) {
    if (send.window == window) {
      send.cancelled = true;
      send.job->cancel.raise();
    }
  }
  forget(window);
  return 1;
}

void CNoteManager::BringNotesToFront() {
  for (NoteWindow* window : windows_) {
    if (window->windowCreated() && window->visible() && window->record.stayOnTop == 0) window->RaiseNote();
  }
}

void CNoteManager::onNotesChanged(const NotesChange& change) {
  // A note put into the Trash, or destroyed for good, is deleted: its window
  // no longer shows it on the desktop.
  const bool deleted = change.destination.empty() ||
                       (sameFolder(change.destination, kTrashFolder) && !sameFolder(change.source, kTrashFolder));
  std::vector<NoteWindow*> closing;
  for (std::size_t i = 0; i < change.oldIds.size(); ++i) {
    for (NoteWindow* window : windows_) {
      if (!window->stored || window->record.noteId != change.oldIds[i] ||
          !sameFolder(window->record.folder, change.source)) {
        continue;
      }
      if (change.destination.empty()) {
        window->stored = false;
        window->modified = true;
      } else {
        window->record.folder = change.destination;
        window->record.noteId = static_cast<std::uint16_t>(change.newIds[i]);
      }
      window->placeChanged();
      if (deleted) closing.push_back(window);
      break;
    }
  }
  for (NoteWindow* window : closing) closeDeletedNote(window);
  // A note that waited in the Inbox and left it no longer waits there.
  for (const std::uint32_t id : change.oldIds) stopWaiting(change.source, id);
}

void CNoteManager::closeDeletedNote(NoteWindow* window) {
  if (!isListed(window)) return;
  window->stopAnimation();
  if (window->stored) {
    // In the Trash: what was typed since the last save goes with it, and it
    // is filed there as hidden, so that it does not come back at the next
    // start. A note that cannot be saved stays open (the box says so).
    if (HideNote(window) != 1) return;
  } else {
    forget(window);
  }
  window->DestroyWindow();
}

void CNoteManager::FolderDeleted(const std::string& folder) {
  const std::vector<NoteWindow*> listed = windows_;
  for (NoteWindow* window : listed) {
    if (!window->stored || !sameFolder(window->record.folder, folder)) continue;
    // Its note went with the folder.
    window->stopAnimation();
    forget(window);
    window->DestroyWindow();
  }
}

}  // namespace quorix::client

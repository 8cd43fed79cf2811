// The post office applying a receipt: the sender's copy of a note that the
// server kept for a PC that was not running, and delivered to it later, no
// longer counts that PC as failed; a copy that failed for nobody else then
// shows the note delivered.
//
// The receipt names the PC and the time the server received the note, not
// the note itself. The copy is the sent note of Sent or Draft that failed
// for that PC and is dated closest to that time, within an hour: a copy is
// dated when its send began, the server's time is when it had the note
// whole, and the clocks of the two PCs may differ a little. Once a copy has
// taken a receipt it no longer fails for that PC, so a second note kept for
// the same PC takes the next receipt.
#include "Client/Quorix/notes/address_lists.h"
#include "Client/Quorix/notes/browser_manager.h"
#include "Client/Quorix/notes/post_office.h"

namespace quorix::client {

using compound::Result;
namespace code = notes_code;

namespace {

constexpr std::uint32_t kReceiptReachSeconds = 3600;

bool failedFor(const NoteRecord& record, const std::string& name) {
  return hasAddress(record.failedTo, name) || hasAddress(record.failedCc, name) ||
         hasAddress(record.failedThirdList, name);
}

void dropFailed(NoteRecord& record, const std::string& name) {
  for (std::string* list : {&record.failedTo, &record.failedCc, &record.failedThirdList}) {
    if (hasAddress(*list, name)) *list = removeAddress(*list, name);
  }
}

}  // namespace

void CNoteManager::applyReceipt(const ReceiptFacts& facts) {
  if (!mainWindow()) return;
  bool found = false;
  std::string folder;
  std::uint32_t noteId = 0;
  std::uint32_t created = 0;
  std::uint32_t nearest = 0;
  for (const char* name : {kSentFolder, kDraftFolder}) {
    std::vector<NoteRecord> headers;
    if (services_.store->ReadFolderHeaders(name, headers, true) != code::kHeadersRead) continue;
    for (const NoteRecord& header : headers) {
      if ((header.flags & kNoteFlagSent) == 0 || (header.flags & kNoteFlagReceived) != 0 ||
          !failedFor(header, facts.recipient)) {
        continue;
      }
      const std::uint32_t distance =
          header.created > facts.noteTime ? header.created - facts.noteTime : facts.noteTime - header.created;
      if (distance > kReceiptReachSeconds || (found && distance >= nearest)) continue;
      found = true;
      nearest = distance;
      folder = name;
      noteId = header.noteId;
      created = header.created;
    }
  }
  if (!found) return;
  if (!mailbox_->post) {
    deliveredLate(folder, noteId, created, facts.recipient);
    return;
  }
  std::lock_guard lock(mailbox_->mutex);
  mailbox_->post([mailbox = mailbox_, folder, noteId, created, recipient = facts.recipient] {
    CNoteManager* owner = nullptr;
    {
      std::lock_guard held(mailbox->mutex);
      owner = mailbox->owner;
    }
    if (owner != nullptr) owner->deliveredLate(folder, noteId, created, recipient);
  });
}

void CNoteManager::deliveredLate(const std::string& folder, std::uint32_t noteId, std::uint32_t created,
                                 const std::string& recipient) {
  for (NoteWindow* window : windows_) {
    if (!window->stored || window->record.noteId != noteId || window->record.folder != folder ||
        window->record.created != created) {
      continue;
    }
    window->DeliveredTo(recipient);
    writeBackHeader(window, window->record.displayState);
    if (services_.browser != nullptr) services_.browser->NoteSaved(&window->record);
    return;
  }
  NoteRecord record;
  {
    auto lock = services_.store->Lock();
    compound::Storage storage;
    if (services_.store->OpenFolder(folder, storage) != code::kFoldersListed) return;
    // The copy may have moved or gone since it was found: only it is changed.
    if (!ReadNoteHeaderStream(storage, noteId, record) || record.created != created) return;
    record.noteId = static_cast<std::uint16_t>(noteId);
    record.folder = folder;
    dropFailed(record, recipient);
    if (!WriteNoteHeaderStream(storage, record) || storage.commit() != Result::ok) {
      storage.revert();
      return;
    }
  }
  if (services_.browser != nullptr) services_.browser->NoteSaved(&record);
}

}  // namespace quorix::client

// The post office sending a note: the note saved and dated, its MESSAGE
// request built from what is stored, the bytes sent by a worker of their
// own (note_sending.h), and the outcome applied on the window thread.
//
// A note on its way: its window is read-only and animated; a delivery report
// that comes before the outcome waits for it (the note is marked sent
// first); a window that is hidden meanwhile leaves the note to go on alone,
// and one that is deleted stops it. A note that does not go keeps its
// recipients for the next send, and the person is told why.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <system_error>
#include <thread>

#include "Client/Quorix/notes/browser_manager.h"
#include "Client/Quorix/notes/post_office.h"
#include "Client/Quorix/notes/stream_helpers.h"
#include "Client/Quorix/records/element_names.h"
#include "Client/Quorix/settings/client_log.h"
#include "Client/Quorix/settings/message_boxes.h"
#include "Common/byte_codec.h"
#include "Common/note_frame.h"
#include "Common/wire_codes.h"

namespace quorix::client {

using compound::Result;
namespace code = notes_code;

namespace {

std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Reads a whole stream of the folder.
bool readWholeStream(compound::Storage& folder, const std::u16string& name, std::vector<std::uint8_t>& out) {
  compound::Stream stream;
  if (folder.openStream(name, compound::Access::read, stream) != Result::ok) return false;
  compound::ElementInfo info;
  if (stream.stat(info) != Result::ok || info.size > kMaxBodyLength) return false;
  out.assign(static_cast<std::size_t>(info.size), 0);
  std::size_t got = 0;
  return out.empty() || (stream.read(out.data(), out.size(), got) == Result::ok && got == out.size());
}

}  // namespace

bool CNoteManager::BuildEnvelope(NoteWindow* window, std::vector<std::uint8_t>& envelope, bool withSender) {
  NoteEnvelope e;
  e.version = kClientNoteVersion;
  if (withSender && services_.computerName) e.sender = lowerCase(services_.computerName());
  e.to = window->address.to;
  e.cc = window->address.cc;
  e.third = window->address.thirdList;
  e.firstWord = static_cast<std::uint32_t>(window->address.firstWord);
  e.secondWord = static_cast<std::uint32_t>(window->address.secondWord);
  ByteWriter out;
  if (!encodeNoteEnvelope(e, EnvelopeByteOrder::SenderForm, out)) return false;
  envelope = out.take();
  return true;
}

int CNoteManager::SetNoteFlags(const std::string& folder, std::uint32_t noteId, std::uint32_t flags) {
  auto lock = services_.store->Lock();
  compound::Storage storage;
  if (services_.store->OpenFolder(folder, storage) != code::kFoldersListed) return 0;
  NoteRecord record;
  if (!ReadNoteHeaderStream(storage, noteId, record)) return 0;
  record.flags = flags;
  record.noteId = static_cast<std::uint16_t>(noteId);
  if (!WriteNoteHeaderStream(storage, record) || storage.commit() != Result::ok) {
    storage.revert();
    return 0;
  }
  return 1;
}

void CNoteManager::markStoredSent(const std::string& folder, std::uint32_t noteId, std::uint32_t created) {
  auto lock = services_.store->Lock();
  compound::Storage storage;
  if (services_.store->OpenFolder(folder, storage) != code::kFoldersListed) return;
  NoteRecord record;
  // Another note that took the id meanwhile is left alone.
  if (!ReadNoteHeaderStream(storage, noteId, record) || record.created != created) return;
  record.flags |= kNoteFlagsSentNote;
  record.noteId = static_cast<std::uint16_t>(noteId);
  if (!WriteNoteHeaderStream(storage, record) || storage.commit() != Result::ok) storage.revert();
}

int CNoteManager::SendNote(NoteWindow* window) {
  if (!mainWindow() || !isListed(window) || window->sending) return 0;
  if (SaveNote(window) != 1) {
    showMessage(kUnableToSave, MessageBoxButtons::Ok, MessageBoxIcon::Information);
    return 0;
  }
  std::vector<std::uint8_t> envelope;
  std::vector<std::uint8_t> header;
  std::vector<std::uint8_t> body;
  const std::string folderName = window->record.folder;
  const std::uint32_t noteId = window->record.noteId;
  // A note is dated when it goes: its recipients list it at the time it
  // was sent, after the notes it answers.
  const auto sentAt = static_cast<std::uint32_t>(std::time(nullptr));
  {
    // The note as saved, dated and read in one go under the store's lock, so
    // the connection never holds the lock while it waits on the network.
    auto lock = services_.store->Lock();
    compound::Storage folder;
    std::u16string headerName;
    std::u16string bodyName;
    NoteRecord dated = window->record;
    dated.created = sentAt;
    if (!BuildEnvelope(window, envelope, true) ||
        services_.store->OpenFolder(folderName, folder) != code::kFoldersListed ||
        MakeElementName(noteId, headerName) != 1 || MakeBodyElementName(noteId, bodyName) != 1) {
      return 0;
    }
    if (!WriteNoteHeaderStream(folder, dated) || folder.commit() != Result::ok) {
      folder.revert();
      return 0;
    }
    window->record.created = sentAt;
    if (!readWholeStream(folder, headerName, header) || !readWholeStream(folder, bodyName, body)) return 0;
  }
  if (services_.browser != nullptr) services_.browser->NoteSaved(&window->record);

  ByteWriter out;
  out.writeU16(MESSAGE);
  NoteFramePrefix prefix{noteId, static_cast<std::uint32_t>(envelope.size()), static_cast<std::uint32_t>(header.size()),
                         static_cast<std::uint32_t>(body.size())};
  encodeNoteFramePrefix(prefix, out);
  out.writeBytes(envelope.data(), envelope.size());
  out.writeBytes(header.data(), header.size());
  out.writeBytes(body.data(), body.size());
  out.writeU32(kNoteClosingWord);

  auto job = std::make_shared<NoteSendJob>();
  job->request = out.take();
  job->server = {services_.serverAddress ? services_.serverAddress() : 0u, services_.serverPort};
  job->connectTimeout = services_.networkTimeout;
  job->silence = services_.sendSilence;
  InFlightSend send;
  send.job = job;
  send.window = window;
  send.folder = folderName;
  send.noteId = noteId;
  send.created = sentAt;
  send.subject = window->record.subject;
  send.total = job->request.size();
  sends_.push_back(std::move(send));
  window->SendStarted();
  return startSend(job) ? 1 : 0;
}

bool CNoteManager::startSend(const std::shared_ptr<NoteSendJob>& job) {
  if (!mailbox_->post) {
    const SendOutcome outcome = runSendJob(*job);
    finishSend(job, outcome);
    return outcome.sent();
  }
  try {
    std::thread([job, mailbox = mailbox_] {
      const SendOutcome outcome = runSendJob(*job);
      std::lock_guard lock(mailbox->mutex);
      if (mailbox->owner == nullptr) return;
      mailbox->post([job, mailbox, outcome] {
        CNoteManager* owner = nullptr;
        {
          std::lock_guard held(mailbox->mutex);
          owner = mailbox->owner;
        }
        if (owner != nullptr) owner->finishSend(job, outcome);
      });
    }).detach();
  } catch (const std::system_error& error) {
    SendOutcome outcome;
    outcome.step = SendOutcome::Step::Connect;
    outcome.status = platform::NetStatus::fromErrno(error.code().value() != 0 ? error.code().value() : EAGAIN);
    finishSend(job, outcome);
    return false;
  }
  return true;
}

void CNoteManager::finishSend(const std::shared_ptr<NoteSendJob>& job, const SendOutcome& outcome) {
  const auto it = std::find_if(sends_.begin(), sends_.end(), [&](const InFlightSend& s) { return s.job == job; });
  if (it == sends_.end()) return;
  const InFlightSend send = std::move(*it);
  sends_.erase(it);
  NoteWindow* window = send.window != nullptr && isListed(send.window) ? send.window : nullptr;
  // A report means the server had the note, whatever the end of the
  // connection looked like from here.
  if (outcome.sent() || send.reported) {
    if (window != nullptr) {
      SetNoteFlags(window->record.folder, window->record.noteId, window->record.flags | kNoteFlagsSentNote);
      window->MarkSent();
    } else {
      markStoredSent(send.folder, send.noteId, send.created);
    }
    if (send.reported) OnSendReport(send.report);
    return;
  }
  if (send.cancelled) return;
  LogError(sendFailureLogText(outcome), sendFailureErrno(outcome));
  const std::string text = "The note \"" + send.subject + "\" could not be sent: " + sendFailureReason(outcome) +
                           ".\nIt stays in " + send.folder + " with its recipients; send it again later.";
  if (window != nullptr) {
    window->SendFailed();
    window->tellSendFailed(text);
  } else {
    showMessage(text, MessageBoxButtons::Ok, MessageBoxIcon::Information);
  }
}

bool CNoteManager::sendProgress(const NoteWindow* window, std::uint64_t& acknowledged, std::uint64_t& total) const {
  for (const InFlightSend& send : sends_) {
    if (send.window != window) continue;
    acknowledged = send.job->acknowledged.load(std::memory_order_relaxed);
    total = send.total;
    return true;
  }
  return false;
}

}  // namespace quorix::client

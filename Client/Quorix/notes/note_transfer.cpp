// The post office on the network: filing a note that the server pushes to
// the message socket, and applying a delivery report (MESSAGE_ACK).
#include <cerrno>
#include <ctime>

#include "Client/Quorix/link/note_frame.h"
#include "Client/Quorix/notes/browser_manager.h"
#include "Client/Quorix/notes/post_office.h"
#include "Client/Quorix/notes/stream_helpers.h"
#include "Client/Quorix/records/element_names.h"
#include "Client/Quorix/settings/client_log.h"
#include "Client/Quorix/settings/client_settings.h"
#include "Client/Quorix/settings/message_boxes.h"
#include "Common/byte_codec.h"
#include "Common/note_frame.h"
#include "Common/wire_codes.h"
#include "Platform/network/tcp_stream.h"

namespace quorix::client {

using compound::Result;
namespace code = notes_code;

namespace {

constexpr const char* kReceiveFailed = "Socket Error! Unable to Receive, Message Socket!";

}  // namespace

bool CNoteManager::ReceiveNote(const platform::Socket& socket, std::chrono::milliseconds timeout) {
  return receiveFrame(socket, timeout, false);
}

bool CNoteManager::ReceiveLibraryNote(const platform::Socket& socket, std::chrono::milliseconds timeout) {
  return receiveFrame(socket, timeout, true);
}

namespace {

// Whether the note arriving is one the folder holds already: the same
// sender, date, addressees and subject, and the same body byte for byte.
// A server that ended between a delivery and the change of its store
// delivers the note again; it is filed once. Run under the store's lock.
bool holdsNote(CNotesStore& store, const std::string& folder, const NoteRecord& arriving,
               const std::vector<std::uint8_t>& body) {
  std::vector<NoteRecord> headers;
  if (store.ReadFolderHeaders(folder, headers, true) != code::kHeadersRead) return false;
  for (const NoteRecord& held : headers) {
    if ((held.flags & kNoteFlagReceived) == 0 || held.created != arriving.created || held.sender != arriving.sender ||
        held.subject != arriving.subject || held.to != arriving.to || held.cc != arriving.cc) {
      continue;
    }
    NoteRecord record;
    compound::Storage storage;
    compound::Stream stream;
    if (store.OpenNote(folder, held.noteId, record, storage, stream) != code::kNoteOpened) continue;
    std::vector<std::uint8_t> heldBody;
    if (ReadWholeStream(stream, body.size(), heldBody) && heldBody == body) return true;
  }
  return false;
}

}  // namespace

bool CNoteManager::receiveFrame(const platform::Socket& socket, std::chrono::milliseconds timeout, bool libraryForm) {
  if (!mainWindow() || !socket.valid()) return false;
  // The whole note first, within the frame's caps; nothing is filed until
  // every byte has arrived and the note makes sense.
  ReceivedNoteFrame frame;
  switch (receiveNoteFrame(socket, timeout, frame)) {
    case NoteFrameResult::Ok: break;
    case NoteFrameResult::OverCap: LogError(kReceiveFailed, EMSGSIZE); return false;
    case NoteFrameResult::ReceiveFailed: LogError(kReceiveFailed, EIO); return false;
  }
  std::uint8_t closing[4];
  if (libraryForm && !platform::receiveExact(socket, closing, sizeof closing, timeout).ok()) {
    LogError(kReceiveFailed, EIO);
    return false;
  }
  // A note that does not make sense is taken and dropped: it can never be
  // filed, so nothing is gained by getting it again.
  NoteEnvelope envelope;
  const EnvelopeByteOrder order = libraryForm ? EnvelopeByteOrder::SenderForm : EnvelopeByteOrder::ServerForm;
  if (decodeNoteEnvelope(frame.envelope, order, envelope) != DecodeError::None) {
    LogError(kReceiveFailed, EPROTO);
    return true;
  }
  // A note without a date of its own (the note-sending library writes
  // none) is dated when the server took it, which every delivery of it
  // carries alike; without that time, now.
  const bool serverDated = !libraryForm && envelope.hasFullForm() && envelope.firstWord != 0;
  const std::uint32_t dated = serverDated ? envelope.firstWord : static_cast<std::uint32_t>(std::time(nullptr));
  NoteRecord record;
  int position = 0;
  if (frame.header.empty() ||
      ReadNoteHeader(frame.header.data(), &record, frame.header.size(), &position, dated) != NoteHeaderResult::Ok) {
    LogError(kReceiveFailed, EPROTO);
    return true;
  }
  record.sender = envelope.sender;
  record.to = envelope.to;
  record.cc = envelope.hasFullForm() ? envelope.cc : std::string();
  record.flags = kNoteFlagsReceivedNote;
  record.formatWord = kNoteFormatWord;
  record.sentTo.clear();
  record.sentCc.clear();
  record.sentThirdList.clear();
  record.failedTo.clear();
  record.failedCc.clear();
  record.failedThirdList.clear();
  bool noClutter = false;
  NoClutterRect rect;
  GetNoClutterSettings(&noClutter, nullptr, nullptr, &rect);
  if (noClutter) {
    record.left = rect.left;
    record.top = rect.top;
    record.right = rect.right;
    record.bottom = rect.bottom;
  }
  record.stayOnTop = static_cast<std::uint32_t>(GetShowReceivedOnTop());
  record.folder = kInboxFolder;

  std::uint32_t newId = 0;
  {
    // The id, both streams and one commit, all under the store's lock: two
    // notes arriving together get different ids, and a failure files nothing.
    auto lock = services_.store->Lock();
    if (holdsNote(*services_.store, kInboxFolder, record, frame.body)) return true;
    compound::Storage inbox;
    if (services_.store->OpenFolder(kInboxFolder, inbox) != code::kFoldersListed) return false;
    if (NextElementId(&inbox, &newId) != 1 || newId > 0xFFFF) return false;
    record.noteId = static_cast<std::uint16_t>(newId);
    std::u16string bodyName;
    compound::Stream bodyStream;
    std::size_t written = 0;
    const bool filed =
        WriteNoteHeaderStream(inbox, record) && MakeBodyElementName(newId, bodyName) == 1 &&
        inbox.createStream(bodyName, compound::CreateMode::replace, bodyStream) == Result::ok &&
        (frame.body.empty() || (bodyStream.write(frame.body.data(), frame.body.size(), written) == Result::ok &&
                                written == frame.body.size())) &&
        bodyStream.release() == Result::ok && inbox.commit() == Result::ok;
    if (!filed) {
      inbox.revert();
      LogError("Unable to file a received note in the Inbox", EIO);
      return false;
    }
  }
  // Only a receipt the server wrote changes a copy: the server relays
  // nobody else's note in the note-sending library's form (note id 0,
  // envelope version 0x0300), which its own notes keep.
  const bool fromTheServer = !libraryForm && frame.noteId == 0 && envelope.version == kLibraryNoteVersion;
  ReceiptFacts receipt;
  if (fromTheServer && readReceipt(record, frame.body.data(), frame.body.size(), receipt)) applyReceipt(receipt);
  if (services_.postShowNote) {
    markArrived(newId);
    services_.postShowNote(kInboxFolder, newId);
  }
  return true;
}

int CNoteManager::GetShowReceivedOnTop() {
  return readSettingInt(kSectionDefault, "ShowReceivedOnTop") != 0 ? 1 : 0;
}

int CNoteManager::StoreFailedLists(std::uint32_t noteId, const std::string& failedTo, const std::string& failedCc,
                                   const std::string& failedThird) {
  auto lock = services_.store->Lock();
  compound::Storage draft;
  if (services_.store->OpenFolder(kDraftFolder, draft) != code::kFoldersListed) return 0;
  NoteRecord record;
  if (!ReadNoteHeaderStream(draft, noteId, record)) return 0;
  record.noteId = static_cast<std::uint16_t>(noteId);
  record.failedTo = failedTo;
  record.failedCc = failedCc;
  record.failedThirdList = failedThird;
  if (!WriteNoteHeaderStream(draft, record) || draft.commit() != Result::ok) {
    draft.revert();
    return 0;
  }
  return 1;
}

void CNoteManager::OnSendReport(const std::vector<std::uint8_t>& bytes) {
  if (!mainWindow()) return;
  DeliveryReport report;
  if (decodeDeliveryReport(bytes, report) != DecodeError::None || report.noteId > 0xFFFF) return;
  // A report for a note whose send has not ended here yet waits for that
  // end: the note is marked sent before its report is applied.
  for (InFlightSend& send : sends_) {
    if (send.noteId == report.noteId && send.folder == kDraftFolder && !send.reported) {
      send.report = bytes;
      send.reported = true;
      return;
    }
  }
  StoreFailedLists(report.noteId, report.failedTo, report.failedCc, report.failedThird);
  NoteWindow* window = nullptr;
  for (NoteWindow* listed : windows_) {
    if (listed->record.noteId == report.noteId && listed->record.folder == kDraftFolder) {
      window = listed;
      break;
    }
  }
  if (window == nullptr) return;
  // The note's place is taken before the window shows the outcome, which may
  // hide it; the move to Sent does not depend on the window. A window still
  // open follows its note into Sent (the store tells the post office).
  NoteRecord moved = window->record;
  window->ShowSendResult(report.failedTo, report.failedCc, report.failedThird);
  std::vector<std::uint32_t> ids{moved.noteId};
  if (services_.store->CopyNotes(kDraftFolder, ids, kSentFolder, true, false) != code::kNotesCopied) return;
  // An open browser's lists follow the note from Draft into Sent.
  if (services_.browser != nullptr) {
    services_.browser->NoteDeleted(&moved);
    moved.folder = kSentFolder;
    moved.noteId = static_cast<std::uint16_t>(ids[0]);
    moved.failedTo = report.failedTo;
    moved.failedCc = report.failedCc;
    moved.failedThirdList = report.failedThird;
    services_.browser->NoteSaved(&moved);
  }
}

}  // namespace quorix::client

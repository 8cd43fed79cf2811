#include "Server/Windows/QuorixServer/relay/note_reader.h"

#include <cerrno>
#include <limits>
#include <vector>

#include "Common/byte_codec.h"
#include "Common/note_frame.h"
#include "Platform/files/file_io.h"
#include "Server/Windows/QuorixServer/core/fatal_exit.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/machines/system_list.h"
#include "Server/Windows/QuorixServer/relay/kept_notes.h"
#include "Server/Windows/QuorixServer/relay/notice_notes.h"
#include "Server/Windows/QuorixServer/relay/recipient_lists.h"
#include "Server/Windows/QuorixServer/relay/relay_settings.h"
#include "Server/Windows/QuorixServer/relay/unsent_folder.h"
#include "Server/Windows/QuorixServer/relay/unsent_records.h"

namespace quorix::server {

namespace {

constexpr const char* kReader = "ReadDataToMessageRecord";

// Receives one u32 word into place; false when it did not arrive whole.
bool receiveWord(TcpRequest& request, std::uint8_t* place) {
  return RecvAll(request, place, 4) == 4;
}

// The errno of a failed receive: what RecvAll left, or ECONNRESET when the
// peer simply closed.
int receiveError() { return errno != 0 ? errno : ECONNRESET; }

// The bytes a note takes in the store: its record as it is first kept
// (every recipient waiting, so each failed list as long as its list and a
// final ";", and the body's path with the longest name a body gets), and
// its body.
std::uint64_t storedSize(ServerContext& context, const NoteEnvelope& envelope, std::uint32_t headerLength,
                         std::uint32_t bodyLength) {
  MessageRecord kept;
  kept.sender = envelope.sender;
  kept.to = envelope.to;
  kept.cc = envelope.cc;
  kept.third = envelope.third;
  kept.failedTo = envelope.to + ";";
  kept.failedCc = envelope.cc + ";";
  kept.failedThird = envelope.third + ";";
  kept.bodyPath = bodyFileOf(context, std::to_string(std::numeric_limits<std::uint32_t>::max()));
  return packedNoteRecordSize(kept, headerLength) + bodyLength;
}

// Every PC a note names, as one list.
std::string everyRecipient(const NoteEnvelope& envelope) {
  std::string all;
  for (const std::string* list : {&envelope.to, &envelope.cc, &envelope.third}) {
    for (const std::string& name : splitRecipients(*list)) all += (all.empty() ? "" : ";") + name;
  }
  return all;
}

// Tells the sender of a MESSAGE note that the server did not take it.
void noticeRefusal(ServerContext& context, int kind, const NoteEnvelope& envelope, RoomRefusal reason) {
  if (kind != kMessageKindNote) return;
  NoticeFacts facts;
  facts.kind = NoticeKind::Refused;
  facts.sender = envelope.sender;
  facts.recipients = everyRecipient(envelope);
  facts.noteTime = static_cast<std::uint32_t>(context.clock->now());
  facts.reason = reason;
  (void)SendNoticeToSender(context, facts);
}

// Tells the sender of a MESSAGE note that the server could not write it:
// its disk was full, or failed.
void noticeUnwritten(ServerContext& context, int kind, const NoteEnvelope& envelope, bool diskFull) {
  if (kind != kMessageKindNote) return;
  NoticeFacts facts;
  facts.kind = NoticeKind::Refused;
  facts.sender = envelope.sender;
  facts.recipients = everyRecipient(envelope);
  facts.noteTime = static_cast<std::uint32_t>(context.clock->now());
  facts.reason = diskFull ? RoomRefusal::Disk : RoomRefusal::None;
  facts.diskError = !diskFull;
  (void)SendNoticeToSender(context, facts);
}

// Whether the note names a PC the server knows: only such a PC can get a
// note the store has no room for.
bool namesKnownPc(ServerContext& context, const NoteEnvelope& envelope) {
  for (const std::string* list : {&envelope.to, &envelope.cc, &envelope.third}) {
    for (const std::string& name : splitRecipients(*list)) {
      if (!FindSystemByName(context, name).isNone()) return true;
    }
  }
  return false;
}

// A note the server posted itself (a receipt, a notice, a licence alert):
// the note-sending library's API_MESSAGE from the address the server posts
// its notes to.
bool postedByServer(ServerContext& context, const TcpRequest& request, int kind) {
  const std::uint32_t own = context.serverAddressForNotes.load();
  return kind == kMessageKindApi && own != 0 && request.peerAddress == own;
}

// Receives count bytes into a new block, which grows as they arrive: a
// sender that announces a block at its cap and stalls holds nothing.
bool receiveBlock(TcpRequest& request, std::uint32_t count, std::vector<std::uint8_t>& out) {
  std::vector<std::uint8_t> block;
  errno = 0;
  if (count != 0 && RecvAppend(request, count, block) != static_cast<int>(count)) return false;
  out = std::move(block);
  return true;
}

// Sets aside the note's part of the notes on their way: what it holds of
// memory, and its body when the store does not keep it. False when its
// address's share (or the whole bound) has no room for it (logged).
bool reserveInFlight(ServerContext& context, const TcpRequest& request, const std::string& sender,
                     std::uint64_t bytes, bool own, InFlightHold& out) {
  const std::uint64_t bound = context.relay.notesInFlightBudget;
  const NotesInFlight::Refusal refusal =
      context.notesInFlight.reserve(bound, request.peerAddress, bytes, own, out);
  if (refusal == NotesInFlight::Refusal::None) return true;
  const NotesInFlight::Usage usage = context.notesInFlight.usage(bound, request.peerAddress);
  std::string extra = "from " + sender;
  if (request.peerAddress != 0) extra += " at " + IpAddress::fromHostOrder(request.peerAddress).dotted();
  extra += ": " + std::to_string(bytes) + " bytes; on their way " + std::to_string(usage.held) + " bytes from " +
           std::to_string(usage.addresses) + " addresses, this address's " + std::to_string(usage.addressHeld) +
           " of its share of " + std::to_string(usage.share);
  WriteErrorLog(context, quotedFunction(kReader),
                refusal == NotesInFlight::Refusal::Bound
                    ? "Note not read: the notes on their way take the most they may"
                    : "Note not read: the notes on their way from this address take their share",
                extra, ENOSPC);
  return false;
}

}  // namespace

std::uint64_t inFlightSize(std::uint32_t envelopeLength, std::uint32_t headerLength, std::uint64_t bodyBytes) {
  // The record holds the envelope's lists and again its failed lists, the
  // walk of its recipients a copy of their names with their places, the
  // frame the envelope once more; the header is in the record and in the
  // frame; the rest (the record and the relay themselves, the body's path)
  // is about the same for every note.
  constexpr std::uint64_t kEveryNote = 4096;
  return kEveryNote + 5 * std::uint64_t{envelopeLength} + 2 * std::uint64_t{headerLength} + bodyBytes;
}

int RecvDataBuffer(ServerContext& context, TcpRequest& request, std::uint32_t bodyLength, std::string& bodyPath,
                   BodyFailure* failure, StoreRoom* room) {
  constexpr const char* kFunction = "RecvDataBuffer";
  BodyFailure ignored = BodyFailure::None;
  BodyFailure& why = failure ? *failure : ignored;
  why = BodyFailure::None;
  // A file that could not be written: the disk was full, or failed.
  const auto fileFailed = [&](const platform::FileStatus& status) {
    why = status.code == platform::FileCode::DiskFull ? BodyFailure::DiskFull : BodyFailure::DiskError;
  };
  // A call the relay settings fail (tests) fails as the system would.
  const auto call = [&](BodyFileCall which, const auto& made) {
    const int injected = injectedBodyFault(context.relay, which);
    return injected != 0 ? platform::FileStatus::fromErrno(injected) : made();
  };
  platform::File file;
  std::string name;
  const platform::FileStatus created =
      call(BodyFileCall::Create, [&] { return createBodyFile(context, name, file); });
  if (!created.ok()) {
    WriteErrorLog(context, quotedFunction(kFunction), "Unable to open file for writing data buffer", "", created.error);
    fileFailed(created);
    return 1;
  }
  const std::string path = bodyFileOf(context, name);
  // One piece at a time, the buffer holding only what has arrived of it.
  std::vector<std::uint8_t> piece;
  std::uint32_t left = bodyLength;
  const char* failed = nullptr;
  int error = 0;
  while (left > 0 && !failed) {
    const std::size_t size = std::min<std::size_t>(kBodyPieceSize, left);
    piece.clear();
    errno = 0;
    if (RecvAppend(request, size, piece) != static_cast<int>(size)) {
      failed = "Unable to recv data buffer";
      error = receiveError();
      why = BodyFailure::Connection;
      break;
    }
    const platform::FileStatus written =
        call(BodyFileCall::Write, [&] { return file.writeAll(piece.data(), size); });
    if (!written.ok()) {
      failed = "Unable to write data buffer to file";
      error = written.error;
      fileFailed(written);
      break;
    }
    left -= static_cast<std::uint32_t>(size);
    if (room) room->wrote(size);
    reachStep(context.relay, RelayStep::BodyPieceWritten);
  }
  // The body of a note for the store is on disk, and its name in the
  // folder, before anything can refer to it: a store record synced after
  // it never names a lost body. One read without room in the store lives
  // only while its deliveries last, and no record ever names it: it is not
  // synced, so a crowd of such notes costs the disk nothing it would not
  // drop again (nor the server's end a wait for a sync).
  const bool forTheStore = room == nullptr || room->held();
  const auto step = [&](const platform::FileStatus& status) {
    if (failed || status.ok()) return;
    failed = "Unable to write data buffer to file";
    error = status.error;
    fileFailed(status);
  };
  if (!failed && forTheStore) step(call(BodyFileCall::Sync, [&] { return file.sync(); }));
  const platform::FileStatus closed = file.close();
  step(closed);
  if (!failed && forTheStore) step(platform::syncParentFolder(path));
  if (failed) {
    (void)platform::removeFile(path);
    ReportFailure(context, kFunction, failed, request.peerText, kSeverityAbandon, error);
    return 1;
  }
  bodyPath = path;
  reachStep(context.relay, RelayStep::BodyWritten);
  return 0;
}

int ReadDataToMessageRecord(ServerContext& context, TcpRequest& request, MessageRecord& record, NoteRoom* room,
                            int kind) {
  const auto fail = [&](const char* message, int error) {
    ReportFailure(context, kReader, message, request.peerText, kSeverityAbandon, error);
    return 1;
  };
  // The prefix word by word, each missing word with its own report.
  std::uint8_t raw[kNoteFramePrefixSize];
  errno = 0;
  if (!receiveWord(request, raw)) return fail("Unable to read message ID", receiveError());
  if (!receiveWord(request, raw + 4)) return fail("Unable to read header buffer length", receiveError());
  if (!receiveWord(request, raw + 8)) return fail("Unable to read control buffer length", receiveError());
  if (!receiveWord(request, raw + 12)) return fail("Unable to read data buffer length", receiveError());

  // Each length is refused when it passes its cap, before anything is
  // allocated: a peer cannot make the server reserve what it announces.
  NoteFramePrefix prefix;
  NoteBlock refused = NoteBlock::None;
  if (decodeNoteFramePrefix(raw, prefix, refused) != DecodeError::None) {
    switch (refused) {
      case NoteBlock::Header: return fail("Unable to allocate for control buffer", EMSGSIZE);
      case NoteBlock::Body: return fail("Unable to allocate for data buffer", EMSGSIZE);
      case NoteBlock::Envelope:
      case NoteBlock::None: break;
    }
    return fail("Unable to allocate for header buffer", EMSGSIZE);
  }

  std::vector<std::uint8_t> envelopeBytes;
  if (!receiveBlock(request, prefix.envelopeLength, envelopeBytes)) {
    return fail("Unable to read header buffer", receiveError());
  }
  // Fields that run past the envelope's length refuse the note.
  NoteEnvelope envelope;
  if (decodeNoteEnvelope(envelopeBytes, EnvelopeByteOrder::SenderForm, envelope) != DecodeError::None) {
    return fail("Unable to read header buffer", EBADMSG);
  }
  MessageRecord note;
  if (!receiveBlock(request, prefix.headerLength, note.header)) {
    return fail("Unable to read control buffer", receiveError());
  }
  // The note's room in the store is set aside before its body takes any
  // of the disk, and its part of the notes on their way before the request
  // ends: a note with no room is refused now, and no request waits for one.
  NoteRoom reserved;
  if (room) {
    const bool own = postedByServer(context, request, kind);
    const RoomRefusal refusal = reserveStoreRoom(context, request.peerAddress, envelope.sender,
                                                 storedSize(context, envelope, prefix.headerLength, prefix.bodyLength),
                                                 reserved.store);
    // Without room in the store, the note is still read for the PCs that
    // run, its body among the notes on their way; only those who do not
    // run lose it. The server's own note is small, and nobody could be
    // told of its refusal (a notice refused for the very reason it tells
    // would be lost): it is read without room at all.
    if (refusal != RoomRefusal::None && !own) {
      if (!namesKnownPc(context, envelope) ||
          !reserveTransitRoom(context, request.peerAddress, envelope.sender, prefix.bodyLength, reserved.store)) {
        noticeRefusal(context, kind, envelope, refusal);
        return fail("Unable to read data buffer", ENOSPC);
      }
    }
    reserved.store.setRefusal(refusal);
    const std::uint64_t onTheWay = inFlightSize(prefix.envelopeLength, prefix.headerLength,
                                                reserved.store.held() ? 0 : prefix.bodyLength);
    if (!reserveInFlight(context, request, envelope.sender, onTheWay, own, reserved.inFlight)) {
      // A note the store had no room for is told why the store had none:
      // that is why its body would have been on its way beside it.
      noticeRefusal(context, kind, envelope, refusal != RoomRefusal::None ? refusal : RoomRefusal::InFlight);
      return fail("Unable to read data buffer", ENOSPC);
    }
  }
  // From here on the note is taken: should the server fail to write its
  // body, its sender is told why.
  const platform::FileStatus folder = makeUnsentFolder(context);
  if (!folder.ok()) {
    WriteErrorLog(context, quotedFunction("RecvDataBuffer"), "Unable to open file for writing data buffer",
                  unsentFolder(context), folder.error);
    noticeUnwritten(context, kind, envelope, folder.code == platform::FileCode::DiskFull);
    return fail("Unable to read data buffer", folder.error);
  }
  BodyFailure failure = BodyFailure::None;
  if (RecvDataBuffer(context, request, prefix.bodyLength, note.bodyPath, &failure, &reserved.store) != 0) {
    if (failure != BodyFailure::Connection) noticeUnwritten(context, kind, envelope, failure == BodyFailure::DiskFull);
    return fail("Unable to read data buffer", failure == BodyFailure::DiskFull ? ENOSPC : EIO);
  }
  std::uint8_t closingWord[4];
  errno = 0;
  if (!receiveWord(request, closingWord)) {
    deleteBodyFile(context, note.bodyPath);
    return fail("Unable to read data buffer length", receiveError());
  }
  note.receiveTime = static_cast<std::uint32_t>(context.clock->now());
  note.noteId = prefix.noteId;
  // Clients take a note in the note-sending library's form (version 0x0300)
  // for one the server wrote, and apply it when it is a receipt: the
  // server's own notes keep that form, anybody else's is relayed as a
  // client's note (the envelope's fields are the same in both).
  note.version = envelope.version == kLibraryNoteVersion && !postedByServer(context, request, kind)
                     ? kClientNoteVersion
                     : envelope.version;
  note.sender = std::move(envelope.sender);
  note.to = std::move(envelope.to);
  if (envelope.hasFullForm()) {
    note.cc = std::move(envelope.cc);
    note.third = std::move(envelope.third);
    note.secondWord = envelope.secondWord;
  }
  note.bodyLength = prefix.bodyLength;
  record = std::move(note);
  if (room) *room = std::move(reserved);
  return 0;
}

}  // namespace quorix::server

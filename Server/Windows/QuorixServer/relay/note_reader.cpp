#include "Server/Windows/QuorixServer/relay/note_reader.h"

#include <cerrno>
#include <vector>

#include "Common/byte_codec.h"
#include "Common/note_frame.h"
#include "Platform/file_io.h"
#include "Server/Windows/QuorixServer/core/fatal_exit.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/relay/unsent_folder.h"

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

// Receives count bytes into a new block, which grows as they arrive: a
// sender that announces a block at its cap and stalls holds nothing.
bool receiveBlock(TcpRequest& request, std::uint32_t count, std::vector<std::uint8_t>& out) {
  std::vector<std::uint8_t> block;
  errno = 0;
  if (count != 0 && RecvAppend(request, count, block) != static_cast<int>(count)) return false;
  out = std::move(block);
  return true;
}

}  // namespace

int RecvDataBuffer(ServerContext& context, TcpRequest& request, std::uint32_t bodyLength, std::string& bodyPath) {
  constexpr const char* kFunction = "RecvDataBuffer";
  platform::File file;
  std::string name;
  const platform::FileStatus created = createBodyFile(context, name, file);
  if (!created.ok()) {
    WriteErrorLog(context, quotedFunction(kFunction), "Unable to open file for writing data buffer", "", created.error);
    return 1;
  }
  const std::string path = bodyFileOf(context, name);
  // One piece at a time, the buffer holding only what has arrived of it.
  std::vector<std::uint8_t> piece;
  std::uint32_t left = bodyLength;
  const char* failure = nullptr;
  int error = 0;
  while (left > 0 && !failure) {
    const std::size_t size = std::min<std::size_t>(kBodyPieceSize, left);
    piece.clear();
    errno = 0;
    if (RecvAppend(request, size, piece) != static_cast<int>(size)) {
      failure = "Unable to recv data buffer";
      error = receiveError();
      break;
    }
    const platform::FileStatus written = file.writeAll(piece.data(), size);
    if (!written.ok()) {
      failure = "Unable to write data buffer to file";
      error = written.error;
      break;
    }
    left -= static_cast<std::uint32_t>(size);
  }
  // The body is on disk, and its name in the folder, before anything can
  // refer to it: a store record synced after it never names a lost body.
  if (!failure) {
    if (const platform::FileStatus synced = file.sync(); !synced.ok()) {
      failure = "Unable to write data buffer to file";
      error = synced.error;
    }
  }
  const platform::FileStatus closed = file.close();
  if (!failure && !closed.ok()) {
    failure = "Unable to write data buffer to file";
    error = closed.error;
  }
  if (!failure) {
    if (const platform::FileStatus named = platform::syncParentFolder(path); !named.ok()) {
      failure = "Unable to write data buffer to file";
      error = named.error;
    }
  }
  if (failure) {
    (void)platform::removeFile(path);
    ReportFailure(context, kFunction, failure, request.peerText, kSeverityAbandon, error);
    return 1;
  }
  bodyPath = path;
  return 0;
}

int ReadDataToMessageRecord(ServerContext& context, TcpRequest& request, MessageRecord& record) {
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
  const platform::FileStatus folder = makeUnsentFolder(context);
  if (!folder.ok()) {
    WriteErrorLog(context, quotedFunction("RecvDataBuffer"), "Unable to open file for writing data buffer",
                  unsentFolder(context), folder.error);
    return fail("Unable to read data buffer", folder.error);
  }
  if (RecvDataBuffer(context, request, prefix.bodyLength, note.bodyPath) != 0) {
    return fail("Unable to read data buffer", EIO);
  }
  std::uint8_t closingWord[4];
  errno = 0;
  if (!receiveWord(request, closingWord)) {
    deleteBodyFile(context, note.bodyPath);
    return fail("Unable to read data buffer length", receiveError());
  }
  note.receiveTime = static_cast<std::uint32_t>(context.clock->now());
  note.noteId = prefix.noteId;
  note.version = envelope.version;
  note.sender = std::move(envelope.sender);
  note.to = std::move(envelope.to);
  if (envelope.hasFullForm()) {
    note.cc = std::move(envelope.cc);
    note.third = std::move(envelope.third);
    note.secondWord = envelope.secondWord;
  }
  note.bodyLength = prefix.bodyLength;
  record = std::move(note);
  return 0;
}

}  // namespace quorix::server

// Reading one note from its sender's connection (after MESSAGE or
// API_MESSAGE): note id, the three block lengths, the envelope, the header,
// the body and the closing word.
//
// Every length is checked against its cap before anything is allocated or
// any file is made; a note over a cap, or one whose envelope fields run past
// the envelope, is refused (logged, severity 19) and the server goes on. The
// body never sits whole in memory: it streams into a new body file of the
// store folder through one buffer of 65,535 bytes, and, when the store is
// to keep it, is synced to disk before the note goes on.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Server/Windows/QuorixServer/core/server_runtime.h"
#include "Server/Windows/QuorixServer/relay/message_record.h"
#include "Server/Windows/QuorixServer/relay/notes_in_flight.h"
#include "Server/Windows/QuorixServer/relay/unsent_index.h"
#include "Server/Windows/QuorixServer/requests/tcp_request.h"

namespace quorix::server {

struct ServerContext;

// The piece size of bodies on the way to and from their file.
inline constexpr std::size_t kBodyPieceSize = 65'535;

// What a note read for its relay holds: its room in the undelivered-note
// store (or, when the store has none, the room of its body while it is
// delivered), until the note is stored or dropped; and its part of the
// notes on their way, until its relay ends.
struct NoteRoom {
  StoreRoom store;
  InFlightHold inFlight;
};

// What a note holds on its way beyond the store: its record and frame in
// memory (from the announced lengths of its envelope and header), and its
// body when the store does not keep it.
std::uint64_t inFlightSize(std::uint32_t envelopeLength, std::uint32_t headerLength, std::uint64_t bodyBytes);

// 0 and the record (its body in a new body file) when the whole note was
// read; 1 when it was not: the failure is logged, any body file made for it
// is deleted and the record is left as it was.
//
// Before the first byte of the body is written, the note gets room in the
// undelivered-note store for its record and its announced body (room->store,
// held until the caller stores or drops the note). A note the store's
// bounds or the disk's free margin leave no room for is still read for the
// PCs that run: room->store then holds the room of its body while it is
// delivered and tells why the store had none. It is refused unread when it
// names no PC the server knows, or its body has no room on the disk either.
// A note the server posted itself (an API_MESSAGE from its address for
// notes) that gets no room in the store is read without any. Then the note
// gets its part of the notes on their way (room->inFlight), and is refused
// unread when its address's share has no room for it. Without room, no
// room is asked for.
//
// When the server refuses a note unread, or cannot write its body (a full
// disk, or any other failure to create, write or sync its file), the
// sender of a MESSAGE note (kind kMessageKindNote) is told why by a notice.
int ReadDataToMessageRecord(ServerContext& context, TcpRequest& request, MessageRecord& record,
                            NoteRoom* room = nullptr, int kind = kMessageKindApi);

// Why a body did not reach its file.
enum class BodyFailure { None, Connection, DiskFull, DiskError };

// Receives bodyLength bytes into the new body file and, unless room holds
// room for the body outside the store only (or none), syncs it and its
// name to disk; 0 and the file's full path when the file holds the whole
// body, 1 otherwise (the file is deleted; failure, when given, tells
// whether the sender's bytes did not come or the file could not be
// written). room, when given, learns of every piece written.
int RecvDataBuffer(ServerContext& context, TcpRequest& request, std::uint32_t bodyLength, std::string& bodyPath,
                   BodyFailure* failure = nullptr, StoreRoom* room = nullptr);

}  // namespace quorix::server

// Helpers over single streams of the client's compound files: writing a
// note's header stream, mending a header whose leading note id disagrees
// with its element's name, and copying a stream to a socket.
//
// Every helper reports by its result alone (1 success, 0 failure) and writes
// no log. A failure leaves the stream as far as it was written.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "Client/Quorix/notes/note_record.h"
#include "Platform/compound/compound.h"
#include "Platform/network/socket.h"

namespace quorix::client {

// Packs the header at the stream's position, checks that every byte went in
// and commits the stream. 0 for a null record or stream, a header of 65,536
// bytes or more (nothing written), or a failed or short write.
int WriteNoteRecord(const NoteRecord* record, compound::Stream* stream);

// Reads the named header stream whole and parses it into record (its folder
// and caption font left alone). False, with record untouched, when the
// stream cannot be opened or read, is empty or larger than any header, or
// does not parse.
bool ReadNoteHeaderStream(compound::Storage& storage, std::u16string_view name, compound::Access access,
                          NoteRecord& record);

// For the header stream of a 'C' element: 1 when its leading u16 equals the
// number in its name, after rewriting the u16 (and committing) when it did
// not. 0 for a null or closed stream, a name that is not a 'C' name, a
// number above 65,535 (it cannot be a note id; the stream is left alone),
// a stream shorter than 2 bytes, or a failed write.
int FixStreamIdFromName(compound::Stream* stream);

// Opens the 'C' element of n read-write, applies FixStreamIdFromName and
// releases it. 0 when the storage is null or the stream cannot be opened.
int FixNoteStreamId(compound::Storage* storage, std::int64_t n);

// Reads an opened stream from its start to its end into out. False (out
// emptied) when its size cannot be read, is above `cap`, or it cannot be
// read whole.
bool ReadWholeStream(compound::Stream& stream, std::uint64_t cap, std::vector<std::uint8_t>& out);

// Sends the stream from its position to its end in pieces of up to 512
// bytes. 1 when the end was reached; 0 on a read or send failure (part of the
// stream may have gone). *sent counts the bytes sent either way.
int SendStreamToSocket(compound::Stream* stream, const platform::Socket& socket, int* sent);

}  // namespace quorix::client

// Streams of the server's two compound-file stores: each record is one
// stream named by the decimal form of a new unique number, widened to
// UTF-16 byte by byte. A number that already names an element of the store
// is drawn again, so no record is ever written over another.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/compound/compound.h"

namespace quorix::server {

struct ServerContext;

// The largest record a store stream may hold: a note's eight lists at their
// u16 limit, its fixed fields and a header block at the frame's cap.
inline constexpr std::uint64_t kMaxStoreRecordBytes = 2u << 20;

enum class StreamStep { Open, Write };

// Whether a written stream is committed at once (each commit syncs the
// file), or left for the store's own final commit: a store that only counts
// once it is complete (the forwarding pass's new store) is synced once.
enum class StreamCommit { Now, WithStore };

// Writes bytes into a new stream of storage, named by a number drawn from
// the context (its name goes to createdName when given). On failure
// failedStep says whether the stream could not be made or not be written.
compound::Result writeNewStream(ServerContext& context, compound::Storage& storage,
                                const std::vector<std::uint8_t>& bytes, StreamStep& failedStep,
                                StreamCommit commit = StreamCommit::Now, std::u16string* createdName = nullptr);

// Copies a stream of source, unchanged, into a new stream of destination.
compound::Result copyStreamAsNew(ServerContext& context, compound::Storage& source, const std::u16string& name,
                                 compound::Storage& destination, StreamStep& failedStep,
                                 StreamCommit commit = StreamCommit::Now);

// Reads a whole stream of size bytes (as the enumeration reported it).
compound::Result readWholeStream(compound::Storage& storage, const std::u16string& name, std::uint64_t size,
                                 std::vector<std::uint8_t>& out);

// Which step of adding a record to a store failed.
enum class StoreStep { Open, Stream, Write };

// Opens (or creates) the store at path, writes bytes into a new committed
// stream and closes the store. On failure failedStep names the step; the
// store is left as it was.
compound::Result addRecordToStore(ServerContext& context, const std::string& path,
                                  const std::vector<std::uint8_t>& bytes, StoreStep& failedStep);

// Opens the store at path read-write, or creates it when there is no file.
// A file that exists but cannot be opened (damaged, unreadable) is never
// replaced: its failure is the result.
compound::Result openOrCreateStore(const std::string& path, compound::Storage& out);

// The file of the undelivered-note store, opened with access (through the
// opener the relay settings name, when they name one).
compound::Result openUnsentStore(ServerContext& context, compound::Access access, compound::Storage& out);
// The same read-write, or created when there is no file (never replacing
// one that cannot be opened).
compound::Result openOrCreateUnsentStore(ServerContext& context, compound::Storage& out);

}  // namespace quorix::server

// The parsed tables of files that were closed, kept for the next open of the
// same file. Loading a file reads and checks its whole directory and every
// chain, which grows with the file; a file that nobody changed since it was
// closed does not need that again.
//
// A file is known by its stamp (device, inode, size, modification and change
// times) together with its 512-byte header. Every writer changes the
// modification and change times, and every commit of this layer moves at
// least one table sector and so changes the header too. Tables are kept
// only when the stamp at close is settled (file_stamp.h): a file that
// changed within the stamping clock's step could be written again, even
// twice with its header coming back, and keep the stamp, so it is read
// again.
// An open finds the tables only when both stamp and header match; the
// entry leaves the cache when it is taken (an open file is exclusive, so
// nobody else needs it meanwhile), and a stale one is dropped.
//
// Process-wide and thread-safe. The cache holds a bounded amount: the least
// recently closed files go first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "Platform/compound/block_file.h"
#include "Platform/compound/directory.h"
#include "Platform/compound/format.h"
#include "Platform/compound/sector_store.h"

namespace quorix::compound::detail {

using HeaderBytes = std::array<std::uint8_t, kHeaderSize>;

struct ParsedFile {
  FileStamp stamp;
  HeaderBytes header{};
  SectorTables sectors;
  DirectoryTables directory;
};

// Takes the tables kept for the file when its stamp and header are exactly
// these; false (and nothing kept for that file any more) otherwise.
bool takeParsedFile(const FileStamp& stamp, const HeaderBytes& header, ParsedFile& out);

// Keeps the tables of a file that is being closed, in place of any kept
// before for the same file.
void keepParsedFile(ParsedFile&& parsed);

// Drops everything kept (tests).
void forgetParsedFiles();

// How many files have tables kept (tests).
std::size_t parsedFileCount();

}  // namespace quorix::compound::detail

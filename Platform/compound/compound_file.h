// Opening and creating compound files, on disk or in memory: the entry
// points of the layer. Every function returns a result kind and fills
// `out` only on success.
//
//   createFile   a new file on disk (replacing one, or failing when it
//                exists), open read-write and exclusive.
//   openFile     an existing file, exclusive: a second open of the same file
//                in this or another process gives sharingViolation until
//                every handle of the first is released. A file that nobody
//                changed since this process last closed it is not read and
//                checked again: its tables from then are taken up
//                (parsed_cache.h).
//   createInMemory / openInMemory   the same storages on a byte array, for
//                storages embedded in other documents; saveImage on the
//                root gives the bytes back.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/compound/block_file.h"
#include "Platform/compound/result.h"
#include "Platform/compound/storage.h"
#include "Platform/compound/types.h"

namespace quorix::compound {

// The new file is written whole beside the old one and renamed over it, so
// a power cut leaves the old file or the new empty one. alreadyExists
// (failIfExists), sharingViolation (the old file is open), accessDenied,
// fileNotFound (no such folder), diskFull, ioError.
Result createFile(const std::string& path, CreateMode mode, Storage& out,
                  const FileOptions& options = {});
// fileNotFound, accessDenied, sharingViolation, corrupt (not a compound file
// or a damaged one; the file is left as it is), ioError.
Result openFile(const std::string& path, Access access, Storage& out,
                const FileOptions& options = {});

Result createInMemory(Storage& out, const FileOptions& options = {});
// corrupt when the bytes are not a sound compound file.
Result openInMemory(std::vector<std::uint8_t> image, Access access, Storage& out,
                    const FileOptions& options = {});

// The same on any block file, for tests that put the fault fake underneath.
Result openOn(std::unique_ptr<BlockFile> file, Access access, Storage& out,
              const FileOptions& options = {});

}  // namespace quorix::compound

// Copying one file to another in pieces, as a program delivered over the
// network is copied into the temporary folder.
#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

#include "Platform/file_io.h"

namespace quorix::platform {

inline constexpr std::size_t kCopyPieceBytes = 65'536;

struct CopyResult {
  FileStatus status;
  std::uint64_t bytesCopied = 0;
  int pieces = 0;  // reads that returned bytes
};

// Copies source to target in pieces of at most kCopyPieceBytes until the
// source ends (a file that shrinks or grows meanwhile still ends the copy at
// its end). The target is created or emptied with mode; a target that is a
// symbolic link is refused (IoError, ELOOP), so a link planted in a shared
// temporary folder cannot redirect the write. On failure the target may hold
// part of the bytes.
CopyResult copyFileToEnd(const std::string& source, const std::string& target, mode_t mode);

// Puts a copy of source at target so that a program using the old target
// (a loaded shared object, say) never sees a half-written file: the copy is
// made beside it as "<target>.tmp-<pid>", synced, renamed over target and
// the folder synced. On failure target is untouched and the temporary file
// removed.
FileStatus installFileCopy(const std::string& source, const std::string& target, mode_t mode);

}  // namespace quorix::platform

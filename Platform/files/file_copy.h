// Copying one file to another in pieces, as a program delivered over the
// network is copied into the temporary folder or a component is installed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

#include "Platform/files/file_io.h"

namespace quorix::platform {

inline constexpr std::size_t kCopyPieceBytes = 65'536;

struct CopyResult {
  FileStatus status;
  std::uint64_t bytesCopied = 0;
  int pieces = 0;  // reads that returned bytes
};

// Copies source to target in pieces of at most kCopyPieceBytes until the
// source ends (a file that shrinks or grows meanwhile still ends the copy at
// its end). The copy is made beside target as a new file
// "<target>.tmp-<pid>" with mode (less the umask), synced and renamed over
// target, so a program using the old target never sees a half-written
// file, and a symbolic link planted at target is replaced, never followed.
// On failure target is untouched and the temporary file removed.
CopyResult copyFileToEnd(const std::string& source, const std::string& target, mode_t mode);

}  // namespace quorix::platform

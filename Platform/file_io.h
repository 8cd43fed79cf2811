// Files of the Linux layer: the only pread/pwrite/append loops, whole-file
// reads with a cap, atomic replacement (temporary file, fsync, rename, fsync
// of the folder) and folder creation. Each call says what a failure leaves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>
#include <sys/types.h>

namespace quorix::platform {

enum class FileCode {
  Ok,
  NotFound,      // the file or a folder on its path does not exist
  ShortRead,     // the file ended before all bytes asked for were read
  TooLarge,      // the file is larger than the caller's cap
  DiskFull,      // ENOSPC or EDQUOT
  NotAFolder,    // a path element exists but is not a folder
  IoError,       // any other failure; FileStatus::error holds its errno
};

struct FileStatus {
  FileCode code = FileCode::Ok;
  int error = 0;
  bool ok() const { return code == FileCode::Ok; }
  static FileStatus fromErrno(int e);
};

const char* describe(FileCode code);

// Reads count bytes at offset. ShortRead when the file ends first: the
// missing bytes are set to zero and *got tells how many were read.
FileStatus readAt(int fd, std::uint64_t offset, void* data, std::size_t count, std::size_t* got = nullptr);
// Writes all count bytes at offset, looping over partial writes. On failure
// part of the data may have been written.
FileStatus writeAt(int fd, std::uint64_t offset, const void* data, std::size_t count);
// Writes all bytes at the current position (at the end for O_APPEND files).
FileStatus writeAll(int fd, const void* data, std::size_t count);

// Reads a whole file of at most maxBytes bytes.
FileStatus readWholeFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& out);
// Reads at most maxBytes from the start of a file; shorter files give fewer.
FileStatus readFilePrefix(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& out);

// Replaces path with bytes so that a crash leaves either the old or the new
// file: writes "<path>.tmp-<pid>", fsyncs it, renames it over path and
// fsyncs the folder. On failure the old file is untouched and the temporary
// file removed.
FileStatus replaceFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                                 mode_t mode = 0644);
// fsyncs the folder that holds path, so that a new name in it survives a crash.
FileStatus syncParentFolder(const std::string& path);

enum class PathKind { Missing, File, Folder, Other };
// What path names now; Missing also when it cannot be examined (*error set).
PathKind pathKind(const std::string& path, int* error = nullptr);
// True when both paths name the same existing file (device and inode).
bool sameFile(const std::string& a, const std::string& b);

// Creates every missing folder of path (mkdir -p, mode 0755). NotAFolder
// when a level exists but is not a folder; on failure the levels made so far stay.
FileStatus makeFolders(const std::string& path);

}  // namespace quorix::platform

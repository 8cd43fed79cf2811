// Real files under the compound-file layer, through the file module's
// loops, and the exclusive lock that keeps a file to one user.
//
// Exclusive use is an flock(2) lock held for as long as the file is open.
// flock locks belong to the open file description, so a second open of the
// same file conflicts both in another process and in this one.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "Platform/compound/block_file.h"
#include "Platform/compound/result.h"
#include "Platform/files/file_io.h"

namespace quorix::compound {

class PosixBlockFile final : public BlockFile {
 public:
  explicit PosixBlockFile(platform::File file) : file_(std::move(file)) {}
  ~PosixBlockFile() override;
  PosixBlockFile(const PosixBlockFile&) = delete;
  PosixBlockFile& operator=(const PosixBlockFile&) = delete;

  IoStatus readAt(std::uint64_t offset, void* buffer, std::size_t size) override;
  IoStatus writeAt(std::uint64_t offset, const void* data, std::size_t size) override;
  IoStatus sync() override;
  IoStatus size(std::uint64_t& out) override;
  IoStatus truncate(std::uint64_t size) override;
  bool stamp(FileStamp& out) override;
  // The system's coarse real-time clock, which local file systems stamp
  // changes with, and whether the file lives on one that gives a looked-at
  // file's next change a finer time on kernels that do so.
  bool stampClock(StampClock& out) override;

  const platform::File& file() const { return file_; }

 private:
  platform::File file_;
};

// Opens an existing regular file and locks it for exclusive use.
// fileNotFound, accessDenied, sharingViolation (locked by another open) or
// ioError; nothing is left open on failure.
Result openLockedFile(const std::string& path, bool writable, std::unique_ptr<BlockFile>& out);

// Makes `path` a file holding exactly `image`, locked for exclusive use. The
// image is written to a temporary file beside it, synced, and renamed into
// place, and the folder is synced, so a power cut leaves the old file (or no
// file) or the whole new one, never a part. The temporary file is named
// "<path>.~qx<pid>-<n>"; one left by a creator that died is removed by the
// next create of the same path. With replace false an existing
// file gives alreadyExists; with replace true an existing file that another
// user holds gives sharingViolation. On failure the temporary file is removed.
Result createLockedFile(const std::string& path, bool replace, std::span<const std::uint8_t> image,
                        std::unique_ptr<BlockFile>& out);

// Maps an errno value of open/rename/write to a result kind.
Result resultFromErrno(int error);

}  // namespace quorix::compound

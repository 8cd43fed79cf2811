#include "Platform/file_copy.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace quorix::platform {
namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int closeNow() {
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

}  // namespace

CopyResult copyFileToEnd(const std::string& source, const std::string& target, mode_t mode) {
  CopyResult result;
  Descriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) {
    result.status = FileStatus::fromErrno(errno);
    return result;
  }
  Descriptor out(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode));
  if (out.get() < 0) {
    result.status = FileStatus::fromErrno(errno);
    return result;
  }
  // An existing target keeps its mode on open: give it the one asked for.
  if (::fchmod(out.get(), mode) != 0) {
    result.status = FileStatus::fromErrno(errno);
    return result;
  }
  std::vector<std::uint8_t> piece(kCopyPieceBytes);
  for (;;) {
    std::size_t got = 0;
    const FileStatus read = readAt(in.get(), result.bytesCopied, piece.data(), piece.size(), &got);
    if (!read.ok() && read.code != FileCode::ShortRead) {
      result.status = read;
      return result;
    }
    if (got == 0) break;
    ++result.pieces;
    if (const FileStatus written = writeAll(out.get(), piece.data(), got); !written.ok()) {
      result.status = written;
      return result;
    }
    result.bytesCopied += got;
    if (read.code == FileCode::ShortRead) break;
  }
  if (out.closeNow() != 0) result.status = FileStatus::fromErrno(errno);
  return result;
}

FileStatus installFileCopy(const std::string& source, const std::string& target, mode_t mode) {
  const std::string temporary = target + ".tmp-" + std::to_string(::getpid());
  FileStatus status = copyFileToEnd(source, temporary, mode).status;
  if (status.ok()) {
    Descriptor synced(::open(temporary.c_str(), O_RDONLY | O_CLOEXEC));
    if (synced.get() < 0 || ::fsync(synced.get()) != 0) status = FileStatus::fromErrno(errno);
  }
  if (status.ok() && ::rename(temporary.c_str(), target.c_str()) != 0) status = FileStatus::fromErrno(errno);
  if (!status.ok()) {
    ::unlink(temporary.c_str());
    return status;
  }
  return syncParentFolder(target);
}

}  // namespace quorix::platform

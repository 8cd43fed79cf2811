#include "Platform/file_io.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorix::platform {

FileStatus FileStatus::fromErrno(int e) {
  if (e == ENOENT) return {FileCode::NotFound, e};
  if (e == ENOSPC || e == EDQUOT) return {FileCode::DiskFull, e};
  if (e == ENOTDIR) return {FileCode::NotAFolder, e};
  return {FileCode::IoError, e};
}

const char* describe(FileCode code) {
  switch (code) {
    case FileCode::Ok: return "ok";
    case FileCode::NotFound: return "not found";
    case FileCode::ShortRead: return "short read";
    case FileCode::TooLarge: return "file too large";
    case FileCode::DiskFull: return "disk full";
    case FileCode::NotAFolder: return "not a folder";
    case FileCode::IoError: return "i/o error";
  }
  return "unknown";
}

namespace {

// Closes a descriptor when it goes out of scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes now and reports the result (close can report a deferred write error).
  int closeNow() {
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

std::string parentFolder(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

FileStatus readAt(int fd, std::uint64_t offset, void* data, std::size_t count, std::size_t* got) {
  auto* bytes = static_cast<std::uint8_t*>(data);
  std::size_t done = 0;
  FileStatus status;
  while (done < count) {
    const ssize_t n = ::pread(fd, bytes + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      status = FileStatus::fromErrno(errno);
      break;
    }
    if (n == 0) {
      status = {FileCode::ShortRead, 0};
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (status.code == FileCode::ShortRead) {
    for (std::size_t i = done; i < count; ++i) bytes[i] = 0;
  }
  if (got) *got = done;
  return status;
}

FileStatus writeAt(int fd, std::uint64_t offset, const void* data, std::size_t count) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pwrite(fd, bytes + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FileStatus::fromErrno(errno);
    if (n == 0) return {FileCode::IoError, EIO};
    done += static_cast<std::size_t>(n);
  }
  return {};
}

FileStatus writeAll(int fd, const void* data, std::size_t count) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(fd, bytes + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FileStatus::fromErrno(errno);
    if (n == 0) return {FileCode::IoError, EIO};
    done += static_cast<std::size_t>(n);
  }
  return {};
}

FileStatus readFilePrefix(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& out) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return FileStatus::fromErrno(errno);
  std::vector<std::uint8_t> bytes(maxBytes);
  std::size_t got = 0;
  FileStatus status = readAt(fd.get(), 0, bytes.data(), bytes.size(), &got);
  if (!status.ok() && status.code != FileCode::ShortRead) return status;
  bytes.resize(got);
  out = std::move(bytes);
  return {};
}

FileStatus readWholeFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& out) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return FileStatus::fromErrno(errno);
  struct stat info{};
  if (::fstat(fd.get(), &info) != 0) return FileStatus::fromErrno(errno);
  if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > maxBytes) return {FileCode::TooLarge, EFBIG};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
  std::size_t got = 0;
  FileStatus status = readAt(fd.get(), 0, bytes.data(), bytes.size(), &got);
  if (!status.ok() && status.code != FileCode::ShortRead) return status;
  bytes.resize(got);  // the file shrank while we read it: keep what is there
  out = std::move(bytes);
  return {};
}

FileStatus syncParentFolder(const std::string& path) {
  FileDescriptor fd(::open(parentFolder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return FileStatus::fromErrno(errno);
  if (::fsync(fd.get()) != 0 && errno != EINVAL) return FileStatus::fromErrno(errno);
  return {};
}

FileStatus replaceFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes, mode_t mode) {
  const std::string temporary = path + ".tmp-" + std::to_string(::getpid());
  FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
  if (fd.get() < 0) return FileStatus::fromErrno(errno);
  FileStatus status = writeAll(fd.get(), bytes.data(), bytes.size());
  if (status.ok() && ::fsync(fd.get()) != 0) status = FileStatus::fromErrno(errno);
  if (fd.closeNow() != 0 && status.ok()) status = FileStatus::fromErrno(errno);
  if (status.ok() && ::rename(temporary.c_str(), path.c_str()) != 0) status = FileStatus::fromErrno(errno);
  if (!status.ok()) {
    ::unlink(temporary.c_str());
    return status;
  }
  return syncParentFolder(path);
}

PathKind pathKind(const std::string& path, int* error) {
  struct stat info{};
  if (::stat(path.c_str(), &info) != 0) {
    if (error) *error = errno;
    return PathKind::Missing;
  }
  if (S_ISREG(info.st_mode)) return PathKind::File;
  if (S_ISDIR(info.st_mode)) return PathKind::Folder;
  return PathKind::Other;
}

bool sameFile(const std::string& a, const std::string& b) {
  struct stat first{}, second{};
  if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0) return false;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

FileStatus makeFolders(const std::string& path) {
  if (path.empty()) return {FileCode::NotFound, ENOENT};
  std::size_t position = 0;
  while (position <= path.size()) {
    std::size_t slash = path.find('/', position);
    if (slash == std::string::npos) slash = path.size();
    if (slash > 0 && slash > position) {
      const std::string level = path.substr(0, slash);
      struct stat info{};
      if (::stat(level.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode)) return {FileCode::NotAFolder, ENOTDIR};
      } else if (errno != ENOENT) {
        return FileStatus::fromErrno(errno);
      } else if (::mkdir(level.c_str(), 0755) != 0 && errno != EEXIST) {
        return FileStatus::fromErrno(errno);
      }
    }
    position = slash + 1;
  }
  return {};
}

}  // namespace quorix::platform

#include "Platform/compound/posix_block_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quorix::compound {

namespace {

IoStatus statusFromErrno(int error) {
  return (error == ENOSPC || error == EDQUOT) ? IoStatus::diskFull : IoStatus::ioError;
}

// Locks fd without waiting; retries only on EINTR.
Result lockExclusive(int fd) {
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return Result::ok;
    if (errno == EINTR) continue;
    return errno == EWOULDBLOCK ? Result::sharingViolation : Result::ioError;
  }
}

bool sameFile(int fd, const std::string& path) {
  struct stat byFd {};
  struct stat byPath {};
  if (fstat(fd, &byFd) != 0 || stat(path.c_str(), &byPath) != 0) return false;
  return byFd.st_dev == byPath.st_dev && byFd.st_ino == byPath.st_ino;
}

std::string folderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Makes a rename in the folder durable.
Result syncFolder(const std::string& path) {
  const int dir = open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return resultFromErrno(errno);
  const int rc = fsync(dir);
  const int error = errno;
  close(dir);
  return rc == 0 ? Result::ok : resultFromErrno(error);
}

constexpr char kTemporaryMark[] = ".~qx";

std::string temporaryNameFor(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  char suffix[48];
  std::snprintf(suffix, sizeof suffix, "%s%ld-%u", kTemporaryMark, static_cast<long>(getpid()),
                counter.fetch_add(1));
  return path + suffix;
}

// Removes the temporary files of `path` that an interrupted create left
// behind: those whose creating process is gone and whose lock is free.
void removeAbandonedTemporaries(const std::string& path) {
  const std::string folder = folderOf(path);
  const auto slash = path.find_last_of('/');
  const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + kTemporaryMark;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
    if (pid <= 0 || kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    const std::string full = folder + "/" + name;
    const int fd = open(full.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) unlink(full.c_str());
    close(fd);
  }
  closedir(dir);
}

// Puts `from` at `to` without replacing an existing `to`.
int renameNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // File systems without RENAME_NOREPLACE: a hard link fails on an existing name.
  if (link(from.c_str(), to.c_str()) != 0) return -1;
  unlink(from.c_str());
  return 0;
}

}  // namespace

Result resultFromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
      return Result::fileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return Result::accessDenied;
    case EEXIST:
      return Result::alreadyExists;
    case ENOSPC:
    case EDQUOT:
      return Result::diskFull;
    case EWOULDBLOCK:
      return Result::sharingViolation;
    default:
      return Result::ioError;
  }
}

PosixBlockFile::~PosixBlockFile() { close(fd_); }

IoStatus PosixBlockFile::readAt(std::uint64_t offset, void* buffer, std::size_t size) {
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = pread(fd_, out + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return IoStatus::ioError;
    }
    if (got == 0) {
      std::memset(out + done, 0, size - done);
      return IoStatus::shortRead;
    }
    done += static_cast<std::size_t>(got);
  }
  return IoStatus::ok;
}

IoStatus PosixBlockFile::writeAt(std::uint64_t offset, const void* data, std::size_t size) {
  const auto* in = static_cast<const std::uint8_t*>(data);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t put = pwrite(fd_, in + done, size - done, static_cast<off_t>(offset + done));
    if (put < 0) {
      if (errno == EINTR) continue;
      return statusFromErrno(errno);
    }
    if (put == 0) return IoStatus::ioError;
    done += static_cast<std::size_t>(put);
  }
  return IoStatus::ok;
}

IoStatus PosixBlockFile::sync() {
  for (;;) {
    if (fdatasync(fd_) == 0) return IoStatus::ok;
    if (errno != EINTR) return statusFromErrno(errno);
  }
}

IoStatus PosixBlockFile::size(std::uint64_t& out) {
  struct stat info {};
  if (fstat(fd_, &info) != 0) return IoStatus::ioError;
  out = static_cast<std::uint64_t>(info.st_size);
  return IoStatus::ok;
}

IoStatus PosixBlockFile::truncate(std::uint64_t size) {
  for (;;) {
    if (ftruncate(fd_, static_cast<off_t>(size)) == 0) return IoStatus::ok;
    if (errno != EINTR) return statusFromErrno(errno);
  }
}

Result openLockedFile(const std::string& path, bool writable, std::unique_ptr<BlockFile>& out) {
  // A file replaced by rename between our open and our lock is opened again,
  // so the lock always sits on the file the path names.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int fd = open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) return resultFromErrno(errno);
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      close(fd);
      return Result::accessDenied;
    }
    const Result locked = lockExclusive(fd);
    if (locked != Result::ok) {
      close(fd);
      return locked;
    }
    if (sameFile(fd, path)) {
      out = std::make_unique<PosixBlockFile>(fd);
      return Result::ok;
    }
    close(fd);
  }
  return Result::sharingViolation;
}

Result createLockedFile(const std::string& path, bool replace, std::span<const std::uint8_t> image,
                        std::unique_ptr<BlockFile>& out) {
  // Hold the old file's lock until the new one has taken its name, so that
  // nobody else opens either in between.
  int oldFd = -1;
  struct stat existing {};
  if (stat(path.c_str(), &existing) == 0) {
    if (!replace) return Result::alreadyExists;
    if (!S_ISREG(existing.st_mode)) return Result::accessDenied;
    oldFd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (oldFd < 0) return resultFromErrno(errno);
    const Result locked = lockExclusive(oldFd);
    if (locked != Result::ok) {
      close(oldFd);
      return locked;
    }
  }
  removeAbandonedTemporaries(path);
  const std::string temporary = temporaryNameFor(path);
  const int fd = open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    const Result failed = resultFromErrno(errno);
    if (oldFd >= 0) close(oldFd);
    return failed == Result::alreadyExists ? Result::ioError : failed;
  }
  auto file = std::make_unique<PosixBlockFile>(fd);
  Result result = lockExclusive(fd);
  if (result == Result::ok) {
    IoStatus io = file->writeAt(0, image.data(), image.size());
    if (io == IoStatus::ok) io = file->sync();
    if (io != IoStatus::ok) result = io == IoStatus::diskFull ? Result::diskFull : Result::ioError;
  }
  if (result == Result::ok) {
    const int rc = replace ? rename(temporary.c_str(), path.c_str())
                           : renameNoReplace(temporary, path);
    if (rc != 0) result = resultFromErrno(errno);
  }
  if (result != Result::ok) {
    unlink(temporary.c_str());
    if (oldFd >= 0) close(oldFd);
    return result;
  }
  result = syncFolder(path);
  if (oldFd >= 0) close(oldFd);
  if (result != Result::ok) return result;
  out = std::move(file);
  return Result::ok;
}

}  // namespace quorix::compound

#include "Platform/files/file_io.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <thread>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quorix::platform {

FileStatus FileStatus::fromErrno(int e) {
  if (e == ENOENT) return {FileCode::NotFound, e};
  if (e == ENOSPC || e == EDQUOT) return {FileCode::DiskFull, e};
  if (e == ENOTDIR) return {FileCode::NotAFolder, e};
  if (e == EEXIST) return {FileCode::AlreadyExists, e};
  if (e == EWOULDBLOCK) return {FileCode::Busy, e};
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
    case FileCode::AlreadyExists: return "already exists";
    case FileCode::Busy: return "locked by another user";
    case FileCode::IoError: return "i/o error";
  }
  return "unknown";
}

namespace {

std::string parentFolder(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

int openFlags(OpenMode mode) {
  switch (mode) {
    case OpenMode::Read: return O_RDONLY;
    case OpenMode::ReadNoFollow: return O_RDONLY | O_NOFOLLOW;
    case OpenMode::ReadWrite: return O_RDWR;
    case OpenMode::Append: return O_WRONLY | O_APPEND | O_CREAT;
    case OpenMode::AppendEmptied: return O_WRONLY | O_APPEND | O_CREAT | O_TRUNC;
    case OpenMode::WriteEmptied: return O_WRONLY | O_CREAT | O_TRUNC;
    case OpenMode::CreateNew: return O_WRONLY | O_CREAT | O_EXCL;
    case OpenMode::CreateNewReadWrite: return O_RDWR | O_CREAT | O_EXCL;
  }
  return O_RDONLY;
}

FileInfo infoOf(const struct stat& raw) {
  FileInfo info;
  info.size = raw.st_size < 0 ? 0 : static_cast<std::uint64_t>(raw.st_size);
  info.links = static_cast<std::uint64_t>(raw.st_nlink);
  info.regular = S_ISREG(raw.st_mode);
  info.modified = static_cast<std::int64_t>(raw.st_mtim.tv_sec);
  info.permissions = raw.st_mode & 07777;
  info.device = static_cast<std::uint64_t>(raw.st_dev);
  info.inode = static_cast<std::uint64_t>(raw.st_ino);
  const auto nanos = [](const struct timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + static_cast<std::int64_t>(t.tv_nsec);
  };
  info.modifiedNanos = nanos(raw.st_mtim);
  info.changedNanos = nanos(raw.st_ctim);
  return info;
}

PathKind kindOf(const struct stat& info) {
  if (S_ISREG(info.st_mode)) return PathKind::File;
  if (S_ISDIR(info.st_mode)) return PathKind::Folder;
  return PathKind::Other;
}

}  // namespace

namespace {

// The read loop: count bytes at offset, or fewer when the file ends first
// (ShortRead). *got tells how many arrived either way.
FileStatus readLoop(int fd, std::uint64_t offset, std::uint8_t* bytes, std::size_t count, std::size_t& got) {
  got = 0;
  while (got < count) {
    const ssize_t n = ::pread(fd, bytes + got, count - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FileStatus::fromErrno(errno);
    if (n == 0) return {FileCode::ShortRead, 0};
    got += static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace

FileStatus readAt(int fd, std::uint64_t offset, void* data, std::size_t count, std::size_t* got) {
  auto* bytes = static_cast<std::uint8_t*>(data);
  std::size_t done = 0;
  const FileStatus status = readLoop(fd, offset, bytes, count, done);
  if (status.code == FileCode::ShortRead) {
    for (std::size_t i = done; i < count; ++i) bytes[i] = 0;
  }
  if (got) *got = done;
  return status;
}

FileStatus readUpTo(int fd, std::uint64_t offset, void* data, std::size_t count, std::size_t& got) {
  const FileStatus status = readLoop(fd, offset, static_cast<std::uint8_t*>(data), count, got);
  return status.code == FileCode::ShortRead ? FileStatus{} : status;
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

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    (void)close();
    fd_ = other.release();
  }
  return *this;
}

int File::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

FileStatus File::readAt(std::uint64_t offset, void* data, std::size_t count, std::size_t* got) const {
  return platform::readAt(fd_, offset, data, count, got);
}

FileStatus File::readUpTo(std::uint64_t offset, void* data, std::size_t count, std::size_t& got) const {
  return platform::readUpTo(fd_, offset, data, count, got);
}

FileStatus File::writeAt(std::uint64_t offset, const void* data, std::size_t count) const {
  return platform::writeAt(fd_, offset, data, count);
}

FileStatus File::writeAll(const void* data, std::size_t count) const { return platform::writeAll(fd_, data, count); }

FileStatus File::sync() const {
  for (;;) {
    if (::fsync(fd_) == 0) return {};
    if (errno != EINTR) return FileStatus::fromErrno(errno);
  }
}

FileStatus File::syncData() const {
  for (;;) {
    if (::fdatasync(fd_) == 0) return {};
    if (errno != EINTR) return FileStatus::fromErrno(errno);
  }
}

FileStatus File::info(FileInfo& out) const {
  struct stat raw{};
  if (::fstat(fd_, &raw) != 0) return FileStatus::fromErrno(errno);
  out = infoOf(raw);
  return {};
}

FileStatus File::truncate(std::uint64_t size) const {
  for (;;) {
    if (::ftruncate(fd_, static_cast<off_t>(size)) == 0) return {};
    if (errno != EINTR) return FileStatus::fromErrno(errno);
  }
}

FileStatus File::lockExclusiveNoWait() const {
  for (;;) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return {};
    if (errno != EINTR) return FileStatus::fromErrno(errno);
  }
}

FileStatus File::lockRangeNoWait(std::uint64_t offset, std::uint64_t length) const {
  struct flock region{};
  region.l_type = F_WRLCK;
  region.l_whence = SEEK_SET;
  region.l_start = static_cast<off_t>(offset);
  region.l_len = static_cast<off_t>(length);
  if (::fcntl(fd_, F_OFD_SETLK, &region) == 0) return {};
  const int error = errno;
  if (error == EACCES || error == EAGAIN) return {FileCode::Busy, error};
  return FileStatus::fromErrno(error);
}

void File::unlockRange(std::uint64_t offset, std::uint64_t length) const {
  struct flock region{};
  region.l_type = F_UNLCK;
  region.l_whence = SEEK_SET;
  region.l_start = static_cast<off_t>(offset);
  region.l_len = static_cast<off_t>(length);
  (void)::fcntl(fd_, F_OFD_SETLK, &region);
}

FileStatus File::close() {
  if (fd_ < 0) return {};
  // close() is not retried on EINTR: on Linux the descriptor is gone anyway.
  const int rc = ::close(fd_);
  fd_ = -1;
  return rc == 0 ? FileStatus{} : FileStatus::fromErrno(errno);
}

FileStatus openFile(const std::string& path, OpenMode mode, File& out, mode_t permissions) {
  (void)out.close();
  const int fd = ::open(path.c_str(), openFlags(mode) | O_CLOEXEC, permissions);
  if (fd < 0) return FileStatus::fromErrno(errno);
  out = File(fd);
  return {};
}

FileStatus readFilePrefix(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& out) {
  File file;
  if (FileStatus opened = openFile(path, OpenMode::Read, file); !opened.ok()) return opened;
  // Read in pieces, so that a large cap costs nothing for a small file.
  constexpr std::size_t kPiece = 64 * 1024;
  std::vector<std::uint8_t> bytes;
  while (bytes.size() < maxBytes) {
    const std::size_t start = bytes.size();
    const std::size_t want = std::min(kPiece, maxBytes - start);
    bytes.resize(start + want);
    std::size_t got = 0;
    const FileStatus status = file.readUpTo(start, bytes.data() + start, want, got);
    bytes.resize(start + got);
    if (!status.ok()) return status;
    if (got < want) break;
  }
  out = std::move(bytes);
  return {};
}

FileStatus readWholeFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& out) {
  File file;
  if (FileStatus opened = openFile(path, OpenMode::Read, file); !opened.ok()) return opened;
  FileInfo info;
  if (FileStatus examined = file.info(info); !examined.ok()) return examined;
  if (info.size > maxBytes) return {FileCode::TooLarge, EFBIG};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.size));
  std::size_t got = 0;
  FileStatus status = file.readAt(0, bytes.data(), bytes.size(), &got);
  if (!status.ok() && status.code != FileCode::ShortRead) return status;
  bytes.resize(got);  // the file shrank while we read it: keep what is there
  out = std::move(bytes);
  return {};
}

FileStatus syncParentFolder(const std::string& path) { return syncFolder(parentFolder(path)); }

FileStatus syncFolder(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return FileStatus::fromErrno(errno);
  File folder(fd);
  // Some file systems cannot sync a folder (EINVAL): nothing more can be done there.
  if (FileStatus synced = folder.sync(); !synced.ok() && synced.error != EINVAL) return synced;
  return {};
}

std::string temporaryNameBeside(const std::string& path) { return path + ".tmp-" + std::to_string(::getpid()); }

FileStatus replaceFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                                 const ReplaceOptions& options, ReplaceStep* failedAt, FileStatus* folderSync) {
  const std::string temporary = options.temporary.empty() ? temporaryNameBeside(path) : options.temporary;
  const auto fail = [&](ReplaceStep step, FileStatus status) {
    if (failedAt) *failedAt = step;
    return status;
  };
  File file;
  if (FileStatus opened = openFile(temporary, OpenMode::WriteEmptied, file, options.mode); !opened.ok()) {
    return fail(ReplaceStep::Open, opened);
  }
  ReplaceStep step = ReplaceStep::Write;
  FileStatus status = file.writeAll(bytes.data(), bytes.size());
  if (status.ok()) {
    step = ReplaceStep::Sync;
    status = file.sync();
  }
  const FileStatus closed = file.close();
  if (status.ok() && !closed.ok()) {
    step = ReplaceStep::Close;
    status = closed;
  }
  if (status.ok()) {
    step = ReplaceStep::Rename;
    status = renameFile(temporary, path);
  }
  if (!status.ok()) {
    ::unlink(temporary.c_str());
    return fail(step, status);
  }
  // The new file has the name: the change is made. What remains is that
  // the name reach the disk, which a failing fsync may still do on a try
  // of its own.
  FileStatus synced = syncParentFolder(path);
  for (int tried = 1; !synced.ok() && tried < kFolderSyncTries; ++tried) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kFolderSyncPauseMs));
    synced = syncParentFolder(path);
  }
  if (folderSync) *folderSync = synced;
  return {};
}

FileStatus replaceFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes, mode_t mode) {
  ReplaceOptions options;
  options.mode = mode;
  return replaceFileAtomically(path, bytes, options);
}

PathKind pathKind(const std::string& path, int* error) {
  struct stat info{};
  if (::stat(path.c_str(), &info) != 0) {
    if (error) *error = errno;
    return PathKind::Missing;
  }
  return kindOf(info);
}

PathKind entryKind(const std::string& path, int* error) {
  struct stat info{};
  if (::lstat(path.c_str(), &info) != 0) {
    if (error) *error = errno;
    return PathKind::Missing;
  }
  return kindOf(info);
}

FileStatus pathInfo(const std::string& path, FileInfo& out) {
  struct stat raw{};
  if (::stat(path.c_str(), &raw) != 0) return FileStatus::fromErrno(errno);
  out = infoOf(raw);
  return {};
}

FileStatus setPermissions(const std::string& path, mode_t permissions) {
  if (::chmod(path.c_str(), permissions & 07777) == 0) return {};
  return FileStatus::fromErrno(errno);
}

FileStatus setModificationTime(const std::string& path, std::int64_t seconds) {
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;  // the access time stays
  times[1].tv_sec = static_cast<time_t>(seconds);
  times[1].tv_nsec = 0;
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) return FileStatus::fromErrno(errno);
  return {};
}

FileStatus unwrittenPages(const std::string& path, std::uint64_t& count) {
  // cachestat(2), which the C library does not wrap yet.
  struct CachestatRange {
    std::uint64_t offset;
    std::uint64_t length;  // 0: to the end
  };
  struct Cachestat {
    std::uint64_t cached, dirty, writeback, evicted, recentlyEvicted;
  };
  constexpr long kCachestat = 451;
  File file;
  if (FileStatus opened = openFile(path, OpenMode::Read, file); !opened.ok()) return opened;
  CachestatRange range{0, 0};
  Cachestat stat{};
  if (::syscall(kCachestat, file.descriptor(), &range, &stat, 0) != 0) return FileStatus::fromErrno(errno);
  count = stat.dirty + stat.writeback;
  return {};
}

bool sameFile(const std::string& a, const std::string& b) {
  struct stat first{}, second{};
  if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0) return false;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool sameFile(const File& file, const std::string& path) {
  struct stat byFile{}, byPath{};
  if (::fstat(file.descriptor(), &byFile) != 0 || ::stat(path.c_str(), &byPath) != 0) return false;
  return byFile.st_dev == byPath.st_dev && byFile.st_ino == byPath.st_ino;
}

bool isMountPoint(const std::string& folder) {
  struct statx root{};
  if (::statx(AT_FDCWD, folder.c_str(), AT_NO_AUTOMOUNT, STATX_BASIC_STATS, &root) != 0) return false;
  if ((root.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0) return (root.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  // Kernels that do not tell: a folder on another device than its parent,
  // or the root itself (its parent is itself), is a mount's root. A folder
  // bound on the same file system goes unseen this way.
  struct stat self{}, parent{};
  if (::stat(folder.c_str(), &self) != 0 || ::stat((folder + "/..").c_str(), &parent) != 0) return false;
  return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

FileStatus makeFolders(const std::string& path, mode_t mode) {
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
      } else if (::mkdir(level.c_str(), mode) != 0 && errno != EEXIST) {
        return FileStatus::fromErrno(errno);
      }
    }
    position = slash + 1;
  }
  return {};
}

FileStatus makeFolder(const std::string& path, mode_t mode) {
  if (::mkdir(path.c_str(), mode) == 0) return {};
  if (errno != EEXIST) return FileStatus::fromErrno(errno);
  return pathKind(path) == PathKind::Folder ? FileStatus{} : FileStatus{FileCode::NotAFolder, EEXIST};
}

FileStatus removeFile(const std::string& path) {
  if (::unlink(path.c_str()) == 0) return {};
  return FileStatus::fromErrno(errno);
}

FileStatus removeFolder(const std::string& path) {
  if (::rmdir(path.c_str()) == 0) return {};
  return FileStatus::fromErrno(errno);
}

FileStatus renameFile(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) return {};
  return FileStatus::fromErrno(errno);
}

FileStatus renameWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS) return FileStatus::fromErrno(errno);
  // File systems without RENAME_NOREPLACE: a hard link fails on an existing name.
  if (::link(from.c_str(), to.c_str()) != 0) return FileStatus::fromErrno(errno);
  if (::unlink(from.c_str()) != 0) {
    const int error = errno;
    ::unlink(to.c_str());
    return FileStatus::fromErrno(error);
  }
  return {};
}

}  // namespace quorix::platform

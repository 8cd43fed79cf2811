#include "Platform/compound/posix_block_file.h"

#include <linux/magic.h>
#include <sys/vfs.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "Platform/files/folder_list.h"
#include "Platform/processes/process.h"

namespace quorix::compound {

namespace {

using platform::FileCode;
using platform::FileStatus;

IoStatus ioStatusOf(const FileStatus& status) {
  switch (status.code) {
    case FileCode::Ok: return IoStatus::ok;
    case FileCode::ShortRead: return IoStatus::shortRead;
    case FileCode::DiskFull: return IoStatus::diskFull;
    default: return IoStatus::ioError;
  }
}

// Locks the file without waiting.
Result lockExclusive(const platform::File& file) {
  const FileStatus locked = file.lockExclusiveNoWait();
  if (locked.ok()) return Result::ok;
  return locked.code == FileCode::Busy ? Result::sharingViolation : Result::ioError;
}

constexpr char kTemporaryMark[] = ".~qx";

std::string folderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string temporaryNameFor(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  char suffix[48];
  std::snprintf(suffix, sizeof suffix, "%s%ld-%u", kTemporaryMark, static_cast<long>(platform::processId()),
                counter.fetch_add(1));
  return path + suffix;
}

// Removes the temporary files of `path` that an interrupted create left
// behind: those whose creating process is gone and whose lock is free.
void removeAbandonedTemporaries(const std::string& path) {
  const std::string folder = folderOf(path);
  const auto slash = path.find_last_of('/');
  const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + kTemporaryMark;
  std::vector<std::string> names;
  if (!platform::listFolderNames(folder, names).ok()) return;
  for (const std::string& name : names) {
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
    if (pid <= 0 || platform::processExists(static_cast<pid_t>(pid))) continue;
    const std::string full = folder + "/" + name;
    platform::File file;
    if (!platform::openFile(full, platform::OpenMode::ReadNoFollow, file).ok()) continue;
    if (file.lockExclusiveNoWait().ok()) (void)platform::removeFile(full);
  }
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

PosixBlockFile::~PosixBlockFile() = default;

IoStatus PosixBlockFile::readAt(std::uint64_t offset, void* buffer, std::size_t size) {
  return ioStatusOf(file_.readAt(offset, buffer, size));
}

IoStatus PosixBlockFile::writeAt(std::uint64_t offset, const void* data, std::size_t size) {
  return ioStatusOf(file_.writeAt(offset, data, size));
}

IoStatus PosixBlockFile::sync() { return ioStatusOf(file_.syncData()); }

IoStatus PosixBlockFile::size(std::uint64_t& out) {
  platform::FileInfo info;
  if (!file_.info(info).ok()) return IoStatus::ioError;
  out = info.size;
  return IoStatus::ok;
}

IoStatus PosixBlockFile::truncate(std::uint64_t size) { return ioStatusOf(file_.truncate(size)); }

bool PosixBlockFile::stamp(FileStamp& out) {
  platform::FileInfo info;
  if (!file_.info(info).ok()) return false;
  out.device = info.device;
  out.inode = info.inode;
  out.size = info.size;
  out.modifiedNanos = info.modifiedNanos;
  out.changedNanos = info.changedNanos;
  return true;
}

bool PosixBlockFile::stampClock(StampClock& out) {
  timespec now{};
  if (::clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0) return false;
  out.coarseNanos = std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
  // The file systems whose next change after a look gets a finer time, on
  // kernels that give any; the others (ramfs, network and user-space file
  // systems) may show a time ahead of the coarse clock without it.
  struct statfs kind {};
  out.finerAfterALook = false;
  if (::fstatfs(file_.descriptor(), &kind) == 0) {
    switch (static_cast<unsigned long>(kind.f_type)) {
      case EXT4_SUPER_MAGIC:
      case XFS_SUPER_MAGIC:
      case BTRFS_SUPER_MAGIC:
      case TMPFS_MAGIC:
        out.finerAfterALook = true;
        break;
      default:
        break;
    }
  }
  return true;
}

Result openLockedFile(const std::string& path, bool writable, std::unique_ptr<BlockFile>& out) {
  // A file replaced by rename between our open and our lock is opened again,
  // so the lock always sits on the file the path names.
  for (int attempt = 0; attempt < 8; ++attempt) {
    platform::File file;
    const FileStatus opened =
        platform::openFile(path, writable ? platform::OpenMode::ReadWrite : platform::OpenMode::Read, file);
    if (!opened.ok()) return resultFromErrno(opened.error);
    platform::FileInfo info;
    if (!file.info(info).ok() || !info.regular) return Result::accessDenied;
    const Result locked = lockExclusive(file);
    if (locked != Result::ok) return locked;
    if (platform::sameFile(file, path)) {
      out = std::make_unique<PosixBlockFile>(std::move(file));
      return Result::ok;
    }
  }
  return Result::sharingViolation;
}

Result createLockedFile(const std::string& path, bool replace, std::span<const std::uint8_t> image,
                        std::unique_ptr<BlockFile>& out) {
  // Hold the old file's lock until the new one has taken its name, so that
  // nobody else opens either in between.
  platform::File old;
  if (const platform::PathKind existing = platform::pathKind(path); existing != platform::PathKind::Missing) {
    if (!replace) return Result::alreadyExists;
    if (existing != platform::PathKind::File) return Result::accessDenied;
    const FileStatus opened = platform::openFile(path, platform::OpenMode::Read, old);
    if (!opened.ok()) return resultFromErrno(opened.error);
    const Result locked = lockExclusive(old);
    if (locked != Result::ok) return locked;
  }
  removeAbandonedTemporaries(path);
  const std::string temporary = temporaryNameFor(path);
  platform::File created;
  const FileStatus opened = platform::openFile(temporary, platform::OpenMode::CreateNewReadWrite, created, 0666);
  if (!opened.ok()) {
    const Result failed = resultFromErrno(opened.error);
    return failed == Result::alreadyExists ? Result::ioError : failed;
  }
  auto file = std::make_unique<PosixBlockFile>(std::move(created));
  Result result = lockExclusive(file->file());
  if (result == Result::ok) {
    IoStatus io = file->writeAt(0, image.data(), image.size());
    if (io == IoStatus::ok) io = file->sync();
    if (io != IoStatus::ok) result = io == IoStatus::diskFull ? Result::diskFull : Result::ioError;
  }
  if (result == Result::ok) {
    const FileStatus renamed =
        replace ? platform::renameFile(temporary, path) : platform::renameWithoutReplacing(temporary, path);
    if (!renamed.ok()) result = resultFromErrno(renamed.error);
  }
  if (result != Result::ok) {
    (void)platform::removeFile(temporary);
    return result;
  }
  // Makes the rename durable.
  const FileStatus synced = platform::syncParentFolder(path);
  if (!synced.ok()) return resultFromErrno(synced.error);
  out = std::move(file);
  return Result::ok;
}

}  // namespace quorix::compound

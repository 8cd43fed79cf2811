#include "Platform/files/disk_space.h"

#include <cerrno>
#include <sys/statvfs.h>

namespace quorix::platform {

FileStatus fileSystemSpace(const std::string& path, FileSystemSpace& out) {
  struct statvfs info {};
  if (::statvfs(path.c_str(), &info) != 0) return FileStatus::fromErrno(errno);
  const std::uint64_t unit = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
  out.total = static_cast<std::uint64_t>(info.f_blocks) * unit;
  out.available = static_cast<std::uint64_t>(info.f_bavail) * unit;
  return {};
}

}  // namespace quorix::platform

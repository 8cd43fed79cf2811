#include "system_root.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace quorix::hardware {

namespace {

// Closes the descriptor and leaves errno as it was, so that a failure's
// reason survives the close.
struct DescriptorCloser {
  int descriptor;
  ~DescriptorCloser() {
    const int error = errno;
    ::close(descriptor);
    errno = error;
  }
};

}  // namespace

SystemRoot::SystemRoot(std::string directory, const HostServices& services)
    : directory_(std::move(directory)), services_(&services) {
  while (directory_.size() > 1 && directory_.back() == '/') directory_.pop_back();
}

const SystemRoot& SystemRoot::real() {
  static const SystemRoot root("/", realHostServices());
  return root;
}

std::string SystemRoot::path(std::string_view absolute) const {
  if (directory_ == "/" || directory_.empty()) return std::string(absolute);
  std::string result = directory_;
  if (absolute.empty() || absolute.front() != '/') result.push_back('/');
  result.append(absolute);
  return result;
}

bool SystemRoot::readFile(std::string_view absolute, std::string& out, std::size_t maxBytes) const {
  out.clear();
  const int descriptor = ::open(path(absolute).c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  const DescriptorCloser closer{descriptor};
  // A file of known size (the package database, some hundreds of kilobytes)
  // is read into the text at once, one byte more asked to meet its end;
  // files under /proc and /sys report no size and are read a page at a time
  // until their end. Either way straight into out, whose room a caller that
  // reads again keeps.
  std::size_t room = 4096;
  struct stat info {};
  if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > maxBytes) {
      errno = EFBIG;
      return false;
    }
    room = static_cast<std::size_t>(size) + 1;
  }
  // One byte past the most allowed tells a file that is too long.
  const std::size_t limit = maxBytes < SIZE_MAX ? maxBytes + 1 : maxBytes;
  out.resize(std::min(room, limit));
  std::size_t used = 0;
  for (;;) {
    if (used == out.size()) out.resize(std::min(out.size() * 2, limit));
    const ssize_t got = ::read(descriptor, out.data() + used, out.size() - used);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      out.clear();
      errno = error;
      return false;
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
    if (used > maxBytes) {
      out.clear();
      errno = EFBIG;
      return false;
    }
  }
  out.resize(used);
  return true;
}

bool SystemRoot::readLine(std::string_view absolute, std::string& out) const {
  if (!readFile(absolute, out, 64 * 1024)) return false;
  const std::size_t end = out.find('\n');
  if (end != std::string::npos) out.resize(end);
  return true;
}

bool SystemRoot::exists(std::string_view absolute) const {
  struct stat info {};
  return ::stat(path(absolute).c_str(), &info) == 0;
}

bool SystemRoot::fileStamp(std::string_view absolute, FileStamp& out) const {
  struct stat info {};
  if (::stat(path(absolute).c_str(), &info) != 0) return false;
  out.device = static_cast<std::uint64_t>(info.st_dev);
  out.inode = static_cast<std::uint64_t>(info.st_ino);
  out.size = static_cast<std::uint64_t>(info.st_size);
  out.modifiedSeconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
  out.modifiedNanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
  return true;
}

std::vector<std::string> SystemRoot::listDirectory(std::string_view absolute) const {
  std::vector<std::string> names;
  std::error_code error;
  std::filesystem::directory_iterator it(path(absolute), error);
  if (error) return names;
  for (const std::filesystem::directory_iterator end; it != end; it.increment(error)) {
    if (error) break;
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace quorix::hardware

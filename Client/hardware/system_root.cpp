#include "system_root.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace quorix::hardware {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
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
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path(absolute).c_str(), "rb"));
  if (!file) return false;
  struct stat info {};
  if (::fstat(::fileno(file.get()), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    // A file of known size (the package database, some hundreds of
    // kilobytes) goes into the text at once, without growing it chunk by
    // chunk; what it gained since the size was taken is read below.
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > maxBytes) return false;
    out.resize(static_cast<std::size_t>(size));
    const std::size_t got = std::fread(out.data(), 1, out.size(), file.get());
    out.resize(got);
    if (got < size) {
      if (std::ferror(file.get())) {
        out.clear();
        return false;
      }
      return true;
    }
  }
  // Files under /proc and /sys report no size, so read until the end.
  char chunk[16384];
  for (;;) {
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
    if (got > 0) {
      if (out.size() + got > maxBytes) {
        out.clear();
        return false;
      }
      out.append(chunk, got);
    }
    if (got < sizeof chunk) break;
  }
  if (std::ferror(file.get())) {
    out.clear();
    return false;
  }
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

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

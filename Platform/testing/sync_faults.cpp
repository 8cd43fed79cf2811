// fsync and fdatasync in place of the system's: a sync that the fault in
// force names fails with its error; any other goes on to the system's own
// call (the next definition of the name, found at the first use).
#include "Platform/testing/sync_faults.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string_view>

namespace quorix::testing {

namespace {

using SyncCall = int (*)(int);

std::mutex& scopeMutex() {
  static std::mutex mutex;
  return mutex;
}
std::optional<SyncFault>& scopeFault() {
  static std::optional<SyncFault> fault;
  return fault;
}
std::atomic<std::uint64_t> failures{0};

// "<folders|files> <errno> <path>", the path running to the end of the line.
std::optional<SyncFault> parseLine(std::string_view text) {
  if (const std::size_t end = text.find('\n'); end != std::string_view::npos) text = text.substr(0, end);
  const std::size_t firstSpace = text.find(' ');
  if (firstSpace == std::string_view::npos) return std::nullopt;
  const std::size_t secondSpace = text.find(' ', firstSpace + 1);
  if (secondSpace == std::string_view::npos || secondSpace + 1 >= text.size()) return std::nullopt;
  SyncFault fault;
  const std::string_view word = text.substr(0, firstSpace);
  if (word == syncFaultWord(SyncFaultTarget::Folders)) {
    fault.target = SyncFaultTarget::Folders;
  } else if (word == syncFaultWord(SyncFaultTarget::Files)) {
    fault.target = SyncFaultTarget::Files;
  } else {
    return std::nullopt;
  }
  for (const char digit : text.substr(firstSpace + 1, secondSpace - firstSpace - 1)) {
    if (digit < '0' || digit > '9' || fault.error > 100000) return std::nullopt;
    fault.error = fault.error * 10 + (digit - '0');
  }
  fault.under = std::string(text.substr(secondSpace + 1));
  if (fault.error == 0) return std::nullopt;
  return fault;
}

// The control file named by the environment, read afresh at every sync.
std::optional<SyncFault> controlFileFault() {
  const char* control = std::getenv(kSyncFaultsVariable);
  if (control == nullptr || *control == '\0') return std::nullopt;
  const int fd = ::open(control, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char text[4096];
  const ssize_t got = ::read(fd, text, sizeof text);
  ::close(fd);
  if (got <= 0) return std::nullopt;
  return parseLine(std::string_view(text, static_cast<std::size_t>(got)));
}

std::optional<SyncFault> faultInForce() {
  {
    std::lock_guard<std::mutex> lock(scopeMutex());
    if (scopeFault()) return scopeFault();
  }
  return controlFileFault();
}

bool under(std::string_view path, std::string_view folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  return path.substr(0, folder.size()) == folder && (path.size() == folder.size() || path[folder.size()] == '/');
}

// Whether the sync of fd is to fail; errno set when it is.
bool failsNow(int fd) {
  const int saved = errno;
  const std::optional<SyncFault> fault = faultInForce();
  errno = saved;
  if (!fault) return false;
  struct stat info{};
  if (::fstat(fd, &info) != 0) return false;
  const bool named = fault->target == SyncFaultTarget::Folders ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode);
  char path[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = ::readlink(link.c_str(), path, sizeof path);
  errno = saved;
  if (!named || length <= 0 || !under(std::string_view(path, static_cast<std::size_t>(length)), fault->under)) {
    return false;
  }
  ++failures;
  errno = fault->error;
  return true;
}

SyncCall systemCall(const char* name) { return reinterpret_cast<SyncCall>(::dlsym(RTLD_NEXT, name)); }

}  // namespace

std::uint64_t injectedSyncFailures() { return failures.load(); }

SyncFaultScope::SyncFaultScope(SyncFault fault) {
  std::lock_guard<std::mutex> lock(scopeMutex());
  scopeFault() = std::move(fault);
}

SyncFaultScope::~SyncFaultScope() {
  std::lock_guard<std::mutex> lock(scopeMutex());
  scopeFault().reset();
}

}  // namespace quorix::testing

extern "C" int fsync(int fd) {
  if (quorix::testing::failsNow(fd)) return -1;
  static const quorix::testing::SyncCall next = quorix::testing::systemCall("fsync");
  return next(fd);
}

extern "C" int fdatasync(int fd) {
  if (quorix::testing::failsNow(fd)) return -1;
  static const quorix::testing::SyncCall next = quorix::testing::systemCall("fdatasync");
  return next(fd);
}

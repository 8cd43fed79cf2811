#include "printer_events.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quorix::hardware {

namespace {

// The most reads one question makes; a longer queue is a change in any
// case, and the rest waits for the next question.
constexpr int kMostReadsPerQuestion = 64;

constexpr std::uint32_t kEntryEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB;
constexpr std::uint32_t kFolderGoneEvents = IN_DELETE_SELF | IN_MOVE_SELF;

// The folder above path ("/etc/cups" -> "/etc"), and the last element.
std::pair<std::string, std::string> splitLast(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}

std::string below(const std::string& root, const std::string& absolute) {
  if (root.empty() || root == "/") return absolute;
  return (root.back() == '/' ? root.substr(0, root.size() - 1) : root) + absolute;
}

}  // namespace

PrinterChangeWatch::PrinterChangeWatch(std::string rootDirectory, std::string home) {
  std::vector<std::pair<std::string, std::vector<std::string>>> watched = {
      {"/etc/cups", {"printers.conf", "classes.conf", "client.conf", "lpoptions"}},
      {"/run/cups", {"cups.sock"}},
  };
  if (!home.empty() && home.front() == '/') {
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    watched.push_back({(home == "/" ? std::string() : home) + "/.cups", {"client.conf", "lpoptions"}});
  }
  for (auto& [folder, names] : watched) {
    const std::string path = below(rootDirectory, folder);
    auto [parent, name] = splitLast(path);
    folders_.push_back({path, std::move(names)});
    // The folder above: the folder itself made, removed or renamed.
    folders_.push_back({parent, {name}});
  }
}

PrinterChangeWatch::~PrinterChangeWatch() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

void PrinterChangeWatch::watchFolders() {
  for (std::size_t i = 0; i < folders_.size(); ++i) {
    // A folder that does not exist is not watched; the one above it tells
    // when it comes.
    const int watch = ::inotify_add_watch(descriptor_, folders_[i].path.c_str(),
                                          kEntryEvents | kFolderGoneEvents | IN_ONLYDIR);
    if (watch < 0) continue;
    // Two of the folders may be one (a home of /etc): the watch serves both.
    std::vector<std::size_t>& served = watches_[watch];
    if (std::find(served.begin(), served.end(), i) == served.end()) served.push_back(i);
  }
}

bool PrinterChangeWatch::drainFoundChange() {
  bool changed = false;
  alignas(inotify_event) char buffer[8192];
  for (int reads = 0; reads < kMostReadsPerQuestion; ++reads) {
    const ssize_t got = ::read(descriptor_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return changed;  // EAGAIN: nothing more queued
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      const char* name = buffer + at + sizeof(inotify_event);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
      if ((event.mask & IN_Q_OVERFLOW) != 0) {
        changed = true;
        rewatch_ = true;
        continue;
      }
      const auto watch = watches_.find(event.wd);
      if (watch == watches_.end()) continue;
      if ((event.mask & (IN_IGNORED | kFolderGoneEvents)) != 0) {
        // The folder went: what it held went with it.
        changed = true;
        rewatch_ = true;
        if ((event.mask & IN_IGNORED) != 0) watches_.erase(watch);
        continue;
      }
      if (event.len == 0) continue;
      const std::string entry(name, strnlen(name, event.len));
      const bool named = std::any_of(watch->second.begin(), watch->second.end(), [&](std::size_t folder) {
        const std::vector<std::string>& names = folders_[folder].names;
        return std::find(names.begin(), names.end(), entry) != names.end();
      });
      if (!named) continue;
      changed = true;
      // A folder made below a watched one is watched from now on.
      if ((event.mask & (IN_CREATE | IN_MOVED_TO)) != 0) rewatch_ = true;
    }
  }
  return true;
}

std::optional<std::uint64_t> PrinterChangeWatch::generation() {
  std::lock_guard lock(mutex_);
  if (!opened_) {
    opened_ = true;
    descriptor_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor_ < 0) return std::nullopt;
    watchFolders();
    return generation_;
  }
  if (descriptor_ < 0) return std::nullopt;
  const bool changed = drainFoundChange();
  if (rewatch_) {
    rewatch_ = false;
    watchFolders();
  }
  if (changed) ++generation_;
  return generation_;
}

}  // namespace quorix::hardware

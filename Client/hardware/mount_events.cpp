#include "mount_events.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace quorix::hardware {

MountTableWatch::MountTableWatch(std::string table) : table_(std::move(table)) {}

MountTableWatch::~MountTableWatch() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

std::optional<std::uint64_t> MountTableWatch::generation() {
  std::lock_guard lock(mutex_);
  if (!opened_) {
    opened_ = true;
    descriptor_ = ::open(table_.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor_ < 0) return std::nullopt;
    return generation_;
  }
  if (descriptor_ < 0) return std::nullopt;
  pollfd table{descriptor_, POLLPRI, 0};
  int polled = ::poll(&table, 1, 0);
  for (int retries = 0; polled < 0 && errno == EINTR && retries < 8; ++retries) polled = ::poll(&table, 1, 0);
  // A poll that fails tells nothing either way: count it as a change, so the
  // mounts are read again rather than trusted.
  if (polled < 0 || (polled > 0 && (table.revents & (POLLPRI | POLLERR)) != 0)) ++generation_;
  return generation_;
}

}  // namespace quorix::hardware

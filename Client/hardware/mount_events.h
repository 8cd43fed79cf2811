// Whether the mount table may have changed since the inventory last asked:
// the kernel marks an open mount table readable with an exception (POLLPRI)
// once a filesystem is mounted, unmounted or moved in its namespace, and a
// poll without waiting takes that mark. One descriptor stays open for it;
// nothing waits on it.
//
// States: unopened -> open (the first question opens the table; changes
// count from that moment) or unwatched (it cannot be opened: every question
// answers nullopt, and the caller reads the mounts every time).
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace quorix::hardware {

class MountTableWatch {
 public:
  // The table of the process's namespace, or another (a thread's own:
  // "/proc/thread-self/mounts").
  explicit MountTableWatch(std::string table = "/proc/self/mounts");
  ~MountTableWatch();
  MountTableWatch(const MountTableWatch&) = delete;
  MountTableWatch& operator=(const MountTableWatch&) = delete;

  // A count that moves on at each question that found the table changed
  // since the question before (0 at the first); nullopt when the table
  // cannot be opened. Any thread.
  std::optional<std::uint64_t> generation();

 private:
  std::string table_;
  std::mutex mutex_;
  bool opened_ = false;
  int descriptor_ = -1;
  std::uint64_t generation_ = 0;
};

}  // namespace quorix::hardware

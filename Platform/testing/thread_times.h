// How long a thread of a program has run and how long it has waited for a
// processor, as the kernel counts them (/proc/<pid>/task/<tid>/schedstat,
// in nanoseconds): for tests that time a program on a busy machine, where
// the time its thread waited for a processor is the machine's, not the
// program's.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

namespace quorix::testing {

struct ThreadTimes {
  std::chrono::nanoseconds ran{0};
  std::chrono::nanoseconds waitedForProcessor{0};
};

// The thread's times so far; nothing when the thread is gone or the kernel
// does not count them.
inline std::optional<ThreadTimes> threadTimes(pid_t pid, pid_t tid) {
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/schedstat");
  std::uint64_t ran = 0, waited = 0;
  if (!(schedstat >> ran >> waited)) return std::nullopt;
  return ThreadTimes{std::chrono::nanoseconds(ran), std::chrono::nanoseconds(waited)};
}

}  // namespace quorix::testing

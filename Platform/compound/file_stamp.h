// What tells one state of a file on disk from the next: its stamp, and the
// clock that the file system stamps changes with.
//
// A change gives the file the present time of the system's coarse clock,
// which steps once a timer tick (or, after someone looked at the file, a
// finer time that is never earlier); a file system that keeps whole
// seconds cuts it down to a second. Every change within one step of that
// clock gets the same time, so two states of a file can have the same
// stamp. A stamp tells states apart only once it is settled: once the
// coarse clock has passed the file's newest time by the file system's step,
// every later change gets a later time (unless the clock is set back).
#pragma once

#include <cstdint>

namespace quorix::compound {

// One state of a file on disk: which file it is (device and inode), its
// size, and when its content and its inode last changed.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modifiedNanos = 0;
  std::int64_t changedNanos = 0;
  bool operator==(const FileStamp&) const = default;
};

// The step of the file system's times as far as the stamp shows it: a file
// system that keeps whole seconds (or tenths, or hundredths) leaves both
// times on one; twice the largest power of ten, up to a second, that
// divides both, so that one that keeps even seconds is covered too.
std::int64_t stampStepNanos(const FileStamp& stamp);

// True when no change made after the stamping clock read clockNanos
// (nanoseconds since 1970) can leave the file with this stamp: the clock
// has passed both its times by the file system's step. A time ahead of the
// clock is never settled.
bool stampIsSettled(const FileStamp& stamp, std::int64_t clockNanos);

}  // namespace quorix::compound

// What tells one state of a file on disk from the next: its stamp, and the
// clock that the file system stamps changes with.
//
// A local file system gives a change the present time of the kernel's
// coarse clock, which steps once a timer tick, cut down to its own step
// (whole seconds on some). Every change within one step gets the same time,
// so two states of a file can have the same stamp. A stamp tells states
// apart only once it is settled: once the coarse clock has passed the
// file's newest time by the file system's step, every later change gets a
// later time (unless the clock is set back).
//
// Some file systems give a finer time to the first change after someone
// looked at the file's times, so that the change shows; such a time lies
// ahead of the coarse clock. A stamp with a time ahead of the coarse clock,
// on a local file system, is therefore settled as soon as it is taken: the
// look that took it makes the next change's time finer and later still.
// Times from elsewhere (a file server's clock) prove nothing of the kind.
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

// The stamping clock, read right after the stamp was taken: the coarse
// clock's time (nanoseconds since 1970), and whether the file lives on a
// local file system, whose times come from that clock.
struct StampClock {
  std::int64_t coarseNanos = 0;
  bool localFileSystem = false;
};

// True when no change made after the clock was read can leave the file with
// this stamp: the coarse clock has passed both its times by the file
// system's step, or, on a local file system, the stamp holds a finer time
// ahead of the coarse clock.
bool stampIsSettled(const FileStamp& stamp, const StampClock& clock);

}  // namespace quorix::compound

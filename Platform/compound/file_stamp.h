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
// Some file systems (ext4, xfs, btrfs and tmpfs, on kernels that do this)
// give the first change after a look at a file's times a finer time than
// the coarse clock's, so that the change shows: there the look that took
// the stamp makes every later change's time differ. Such a kernel also
// never stamps a change earlier than a finer time it gave before, on any
// file system, so a time ahead of the coarse clock shows that the kernel
// does this, but not that the file's own file system does: only those four
// are trusted with it, and only when the time shows it. Times from
// elsewhere (a file server's clock) prove nothing.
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
// file system that gives a looked-at file's next change a finer time when
// the kernel does so.
struct StampClock {
  std::int64_t coarseNanos = 0;
  bool finerAfterALook = false;
};

// True when no change made after the clock was read can leave the file with
// this stamp: the coarse clock has passed both its times by the file
// system's step, or the stamp's time lies ahead of the coarse clock on a
// file system that gives a looked-at file's next change a finer time.
bool stampIsSettled(const FileStamp& stamp, const StampClock& clock);

}  // namespace quorix::compound

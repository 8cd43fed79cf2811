// The single-instance lock of a program: an exclusive flock on
// "<run-time directory>/<name>.lock". The kernel drops it when the process
// ends however it ends, so a crashed instance never blocks the next one.
#pragma once

#include <string>
#include <string_view>

namespace quorix::platform {

enum class InstanceLockCode { Acquired, HeldElsewhere, Failed };

class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock() { release(); }
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Takes the lock without waiting. Failed leaves the errno in error().
  InstanceLockCode acquire(std::string_view name);
  // Drops the lock (the lock file stays; it holds nothing).
  void release();
  bool held() const { return fd_ >= 0; }
  int error() const { return error_; }
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  int error_ = 0;
  std::string path_;
};

}  // namespace quorix::platform

#include "Platform/processes/instance_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "Platform/files/file_io.h"
#include "Platform/files/paths.h"

namespace quorix::platform {

InstanceLockCode InstanceLock::acquire(std::string_view name) {
  release();
  const std::string folder = runtimeDirectory();
  if (FileStatus made = makeFolders(folder); !made.ok()) {
    error_ = made.error;
    return InstanceLockCode::Failed;
  }
  path_ = joinPath(folder, std::string(name) + ".lock");
  const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    error_ = errno;
    return InstanceLockCode::Failed;
  }
  int rc = 0;
  while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (rc != 0) {
    error_ = errno;
    ::close(fd);
    return error_ == EWOULDBLOCK ? InstanceLockCode::HeldElsewhere : InstanceLockCode::Failed;
  }
  fd_ = fd;
  error_ = 0;
  return InstanceLockCode::Acquired;
}

void InstanceLock::release() {
  if (fd_ >= 0) {
    ::close(fd_);  // closing the only descriptor drops the flock
    fd_ = -1;
  }
}

}  // namespace quorix::platform

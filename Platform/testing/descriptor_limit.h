// Lets a test hold many descriptors at once (connections of a crowd, and
// those of the programs it starts, which inherit the limit).
#pragma once

#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace quorix::testing {

// Raises the process's soft limit of open descriptors to needed when the
// hard limit allows it. Returns "" when needed descriptors may be open, or
// why not.
inline std::string allowDescriptors(rlim_t needed) {
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) != 0) return std::string("getrlimit: ") + std::strerror(errno);
  if (files.rlim_cur < needed && files.rlim_max >= needed) {
    files.rlim_cur = needed;
    if (::setrlimit(RLIMIT_NOFILE, &files) != 0) return std::string("setrlimit: ") + std::strerror(errno);
  }
  return files.rlim_cur < needed ? "too few descriptors allowed" : "";
}

}  // namespace quorix::testing

// How much room the file system under a path has: its size and what a
// writer without special rights may still fill.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/files/file_io.h"

namespace quorix::platform {

struct FileSystemSpace {
  std::uint64_t total = 0;
  std::uint64_t available = 0;
};

// The space of the file system that holds path (which must exist).
FileStatus fileSystemSpace(const std::string& path, FileSystemSpace& out);

}  // namespace quorix::platform

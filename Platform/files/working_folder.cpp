#include "Platform/files/working_folder.h"

#include <cerrno>
#include <unistd.h>

#include <vector>

namespace quorix::platform {

FileStatus currentFolder(std::string& out) {
  // Grows the buffer for very deep folders, up to a sane cap.
  for (std::size_t size = 4096; size <= (std::size_t{1} << 20); size *= 2) {
    std::vector<char> buffer(size);
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
      out = buffer.data();
      return {};
    }
    if (errno != ERANGE) return FileStatus::fromErrno(errno);
  }
  return {FileCode::TooLarge, ERANGE};
}

FileStatus changeFolder(const std::string& folder) {
  if (::chdir(folder.c_str()) == 0) return {};
  return FileStatus::fromErrno(errno);
}

}  // namespace quorix::platform

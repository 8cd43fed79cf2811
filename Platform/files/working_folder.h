// The process's current folder: where relative names are looked up.
#pragma once

#include <string>

#include "Platform/files/file_io.h"

namespace quorix::platform {

// The current folder's absolute path. NotFound when it was removed; out is
// unchanged on failure.
FileStatus currentFolder(std::string& out);
// Makes folder the current folder; on failure the current folder stays.
FileStatus changeFolder(const std::string& folder);

}  // namespace quorix::platform

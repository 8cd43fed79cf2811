// The files of the server's small stores (the password file, the
// preferences, the alert settings, the licence table), each replaced whole
// through a temporary copy (platform::replaceFileAtomically).
//
// Whether a change was made is whether the new file took the name: once it
// has, the new content is the one read, and the change is reported as made,
// whatever the folder's sync does after it. A folder that could not be
// synced even when tried again is written to error.log as a warning with
// its reason: the change is in force, but a crash before the folder reaches
// the disk may bring the old file back. A failure before the rename leaves
// the old file in force; its status says why, for the caller to log and
// tell.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "Platform/files/file_io.h"

namespace quorix::server {

struct ServerContext;

// Ok once the new file is in place (function names the warning's writer);
// otherwise the failure, the old file untouched.
platform::FileStatus replaceStoreFile(ServerContext& context, std::string_view function, const std::string& path,
                                      std::span<const std::uint8_t> bytes, mode_t mode = 0644);

// The warning's message for a folder that could not be synced.
inline constexpr const char* kFolderNotSynced =
    "Warning: file replaced and in force, but its folder could not be synced";

}  // namespace quorix::server

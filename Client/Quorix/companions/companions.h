// The companion programs the client starts: the tracker Pendrake and the
// backup program Stashkeep. Each is found through the desktop's program
// search: an installed command of its name (as written, else in lower
// case). Pendrake may also be named by the machine-wide setting
// Vantorel\Path vtdft, which wins when it names a program; it then starts in
// its own folder.
//
// Before the backup program starts, the file "BackUp" in the working
// directory is written with one u32: 1 when the user asked for the backup,
// 0 when the server did.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorix::client {

class Profile;

inline constexpr const char* kTrackerProgram = "Pendrake";
inline constexpr const char* kBackupProgram = "Stashkeep";
inline constexpr const char* kBackupFile = "BackUp";
inline constexpr std::uint32_t kBackupByUser = 1;
inline constexpr std::uint32_t kBackupByServer = 0;

// The path of the installed command name (as written, else lower case);
// empty when none is installed.
std::string FindCompanionProgram(std::string_view name);

// 1 when Pendrake started, else 0.
int StartTrackerProgram(const Profile* profile);

// Writes "BackUp" and starts Stashkeep; false when the file could not be
// written or the program is missing or did not start (*error says why).
bool StartBackupProgram(std::uint32_t marker, int* error = nullptr);

}  // namespace quorix::client

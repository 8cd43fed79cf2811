// The client's working directory and its log "QuorixCliLog".
//
// Background and network failures are appended to the log, one line each:
// the text, ", ", "Code = " and the system error number. The log is emptied
// at every start. Interactive failures with an error number go to a message
// box instead (ShowError).
#pragma once

#include <string>
#include <string_view>

namespace quorix::client {

inline constexpr const char* kClientLogName = "QuorixCliLog";

// Remembers dir as the working directory (the current directory at start).
void RememberWorkingDirectory(const std::string& dir);
const std::string& WorkingDirectory();
// Makes the remembered directory current again; nothing when none is known.
void RestoreWorkingDirectory();
// name inside the working directory. Files the client opens by a relative
// name go through this, so a thread never depends on the current directory.
std::string WorkingFilePath(std::string_view name);

// Appends "<text>, Code = <code>\n" to the log. A log that cannot be opened
// drops the line silently. Lines from different threads never interleave.
void LogError(const char* text, int code);
// Empties the log (at start).
void EmptyClientLog();
// Message box: the text, "\nError Code = " and the code.
void ShowError(const char* text, int code);

}  // namespace quorix::client

// Fatal errors and their severities. Every failure is first written to
// error.log; the severity then decides: 17 and 18 end the process at once,
// 19 (and any other value) returns so that the caller abandons its request.
#pragma once

#include <string_view>

namespace quorix::platform {
class InstanceLock;
}

namespace quorix::server {

inline constexpr int kSeverityFatal = 17;
inline constexpr int kSeverityFatalSetup = 18;
inline constexpr int kSeverityAbandon = 19;

// For 17 and 18: drops the instance lock (when one was registered) and ends
// the process with errorNumber as its exit status, or 1 when errorNumber
// would read as success, so that a fatal end never looks like a clean one.
// Any other severity returns at once.
void FatalExit(int severity, int errorNumber);

// The status a fatal end uses for an error number.
int fatalExitStatus(int errorNumber);

// The lock FatalExit drops before it ends the process.
void registerInstanceLock(platform::InstanceLock* lock);
// Drops the registered instance lock now (the Exit sequence).
void releaseInstanceLock();

// WriteErrorLog with the function's name in double quotes, then FatalExit.
void ReportFailure(std::string_view function, std::string_view message, std::string_view extra, int severity,
                   int errorNumber);

}  // namespace quorix::server

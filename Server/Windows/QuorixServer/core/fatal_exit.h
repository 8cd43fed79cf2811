// Fatal errors and their severities. Every failure is first written to
// error.log; the severity then decides: 17 and 18 end the process at once,
// 19 (and any other value) returns so that the caller abandons its request.
// A fatal end during the start-up first tells why in a box (on a desktop)
// or on the standard error stream, and ends once the box is answered: a
// server that cannot start never vanishes without a word.
#pragma once

#include <string>
#include <string_view>

namespace quorix::server {

struct ServerContext;

inline constexpr int kSeverityFatal = 17;
inline constexpr int kSeverityFatalSetup = 18;
inline constexpr int kSeverityAbandon = 19;

// For 17 and 18: drops the context's instance lock (when it has one) and
// ends the process with errorNumber as its exit status, or 1 when
// errorNumber would read as success, so that a fatal end never looks like a
// clean one. Any other severity returns at once.
void FatalExit(ServerContext& context, int severity, int errorNumber);

// Drops the context's instance lock now (the Exit sequence).
void releaseInstanceLock(ServerContext& context);

// WriteErrorLog with the function's name in double quotes, then FatalExit.
// A fatal severity before the end of the start-up shows the reason first
// (fatalReasonText) through the context's answered boxes and waits for the
// answer. A second fatal end meanwhile waits for the first.
void ReportFailure(ServerContext& context, std::string_view function, std::string_view message, std::string_view extra,
                   int severity, int errorNumber);

// "<message> <extra> (<the error number's text>)", each part only when it
// is there: "Unable to create directory /var/lib/quorix/quorixdb
// (Read-only file system)".
std::string fatalReasonText(std::string_view message, std::string_view extra, int errorNumber);

}  // namespace quorix::server

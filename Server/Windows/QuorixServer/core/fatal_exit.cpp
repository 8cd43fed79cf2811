#include "Server/Windows/QuorixServer/core/fatal_exit.h"

#include <cstdio>

#include "Platform/instance_lock.h"
#include "Platform/process.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/server_context.h"

namespace quorix::server {

namespace {

// The status a fatal end uses for an error number.
int fatalExitStatus(int errorNumber) {
  const int status = errorNumber & 0xFF;
  return status == 0 ? 1 : status;
}

}  // namespace

void releaseInstanceLock(ServerContext& context) {
  if (context.instanceLock) context.instanceLock->release();
}

void FatalExit(ServerContext& context, int severity, int errorNumber) {
  if (severity != kSeverityFatal && severity != kSeverityFatalSetup) return;
  releaseInstanceLock(context);
  std::fflush(stderr);
  platform::exitProcessNow(fatalExitStatus(errorNumber));
}

void ReportFailure(ServerContext& context, std::string_view function, std::string_view message, std::string_view extra,
                   int severity, int errorNumber) {
  WriteErrorLog(context, quotedFunction(function), message, extra, errorNumber);
  FatalExit(context, severity, errorNumber);
}

}  // namespace quorix::server

#include "Server/Windows/QuorixServer/core/fatal_exit.h"

#include <atomic>
#include <cstdio>

#include "Platform/instance_lock.h"
#include "Platform/process.h"
#include "Server/Windows/QuorixServer/config/server_log.h"

namespace quorix::server {

namespace {
std::atomic<platform::InstanceLock*> gInstanceLock{nullptr};
}

int fatalExitStatus(int errorNumber) {
  const int status = errorNumber & 0xFF;
  return status == 0 ? 1 : status;
}

void registerInstanceLock(platform::InstanceLock* lock) { gInstanceLock.store(lock); }

void releaseInstanceLock() {
  if (platform::InstanceLock* lock = gInstanceLock.load()) lock->release();
}

void FatalExit(int severity, int errorNumber) {
  if (severity != kSeverityFatal && severity != kSeverityFatalSetup) return;
  releaseInstanceLock();
  std::fflush(stderr);
  platform::exitProcessNow(fatalExitStatus(errorNumber));
}

void ReportFailure(std::string_view function, std::string_view message, std::string_view extra, int severity,
                   int errorNumber) {
  WriteErrorLog(quotedFunction(function), message, extra, errorNumber);
  FatalExit(severity, errorNumber);
}

}  // namespace quorix::server

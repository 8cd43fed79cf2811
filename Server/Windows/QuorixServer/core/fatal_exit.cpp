#include "Server/Windows/QuorixServer/core/fatal_exit.h"

#include <cstdio>

#include "Platform/processes/instance_lock.h"
#include "Platform/processes/process.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/message_boxes.h"
#include "Server/Windows/QuorixServer/core/server_context.h"

namespace quorix::server {

namespace {

// The status a fatal end uses for an error number.
int fatalExitStatus(int errorNumber) {
  const int status = errorNumber & 0xFF;
  return status == 0 ? 1 : status;
}

bool isFatal(int severity) { return severity == kSeverityFatal || severity == kSeverityFatalSetup; }

}  // namespace

void releaseInstanceLock(ServerContext& context) {
  if (context.instanceLock) context.instanceLock->release();
}

void FatalExit(ServerContext& context, int severity, int errorNumber) {
  if (!isFatal(severity)) return;
  releaseInstanceLock(context);
  std::fflush(stderr);
  platform::exitProcessNow(fatalExitStatus(errorNumber));
}

std::string fatalReasonText(std::string_view message, std::string_view extra, int errorNumber) {
  std::string text(message);
  if (!extra.empty()) text.append(" ").append(extra);
  return textWithReason(text, errorNumber);
}

void ReportFailure(ServerContext& context, std::string_view function, std::string_view message, std::string_view extra,
                   int severity, int errorNumber) {
  WriteErrorLog(context, quotedFunction(function), message, extra, errorNumber);
  if (!isFatal(severity)) return;
  // Never released: the process ends while this thread holds it.
  context.fatalEnd.lock();
  if (!context.state.startUpEnded()) {
    platform::MessageBoxPresenter& boxes = context.answeredBoxes != nullptr ? *context.answeredBoxes : *context.boxes;
    (void)boxes.show(fatalReasonText(message, extra, errorNumber), kServerCaption, stopBox());
  }
  FatalExit(context, severity, errorNumber);
}

}  // namespace quorix::server

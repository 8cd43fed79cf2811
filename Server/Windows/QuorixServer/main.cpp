// QuorixServer: the program entry. Runs headless: the tray's state goes to
// the standard error stream and message boxes take their default answer.
//
// The main thread builds the server's context and plays the part of the tray
// window's message loop: it waits for SIGTERM or SIGINT (Exit without
// confirmation) or for the service thread's request to end the program
// (another server found, or the query library failed), which arrives as
// SIGUSR1. The program takes no options.
#include <thread>

#include "Platform/control_signals.h"
#include "Platform/instance_lock.h"
#include "Server/Windows/QuorixServer/core/fatal_exit.h"
#include "Server/Windows/QuorixServer/core/message_boxes.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/core/server_core.h"
#include "Server/Windows/QuorixServer/core/tray_icon.h"

namespace {

constexpr const char* kInstanceName = "QuorixServer3_0_Instance";

}  // namespace

int main() {
  using namespace quorix::server;
  // Every thread inherits the blocked signals, so only the main thread's wait sees them.
  quorix::platform::takeControlSignals();

  ServerContext context;
  quorix::platform::InstanceLock instance;
  if (instance.acquire(kInstanceName) != quorix::platform::InstanceLockCode::Acquired) {
    ShowMessageBox(context, "Quorix Server is already running on this system", kServerCaption, stopBox());
    return 0;
  }
  context.instanceLock = &instance;

  HeadlessTray tray;
  context.tray = &tray;
  tray.AddTrayIcon(kIconStarting, kTipStartingUp);

  ServerCore core{context, ServerOptions{}};
  std::thread service([&core] {
    // ServiceThread: the start-up; a start that must not go on asks the
    // main thread to end the program.
    if (core.StartServer() != StartOutcome::Ready) quorix::platform::requestEnd();
  });

  if (quorix::platform::waitForControlSignal() == quorix::platform::ControlSignal::EndRequested) {
    // Another server, or no query library: leave without announcing anything.
    tray.DeleteTrayIcon();
    releaseInstanceLock(context);
    core.stop();
  } else {
    core.RunExitSequence();
  }
  service.join();
  return 0;
}

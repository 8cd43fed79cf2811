// QuorixServer: the program entry. Runs headless: the tray's state goes to
// the standard error stream and message boxes take their default answer.
//
// The main thread builds the server's context and plays the part of the tray
// window's message loop: it waits for SIGTERM or SIGINT (Exit without
// confirmation) or for the service thread's request to end the program
// (another server found, or the query library failed), which arrives as
// SIGUSR1. The program takes no options.
//
// Once told to end, the program is gone within a second: the Exit sequence
// announces the end, every thread is asked to stop, and whatever has not
// finished a second after the signal (a delivery waiting on a silent
// recipient, a mail server that does not answer) ends with the process, as
// the threads of the program always have. Every store is written so that
// an end at any moment leaves its last complete state.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "Platform/control_signals.h"
#include "Platform/instance_lock.h"
#include "Platform/process.h"
#include "Server/Windows/QuorixServer/core/fatal_exit.h"
#include "Server/Windows/QuorixServer/core/message_boxes.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/core/server_core.h"
#include "Server/Windows/QuorixServer/core/tray_icon.h"

namespace {

constexpr const char* kInstanceName = "QuorixServer3_0_Instance";
constexpr std::chrono::seconds kEndWithin{1};

// Ends the process with status 0 unless finished() is called within the time.
class EndDeadline {
 public:
  explicit EndDeadline(std::chrono::milliseconds within)
      : thread_([this, within] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (changed_.wait_for(lock, within, [this] { return finished_; })) return;
          std::fflush(stderr);
          quorix::platform::exitProcessNow(0);
        }) {}
  ~EndDeadline() { finished(); }

  void finished() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      finished_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool finished_ = false;
  std::thread thread_;
};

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

  const quorix::platform::ControlSignal signal = quorix::platform::waitForControlSignal();
  EndDeadline deadline(kEndWithin);
  if (signal == quorix::platform::ControlSignal::EndRequested) {
    // Another server, or no query library: leave without announcing anything.
    tray.DeleteTrayIcon();
    releaseInstanceLock(context);
    core.stop();
  } else {
    core.RunExitSequence();
  }
  service.join();
  deadline.finished();
  return 0;
}

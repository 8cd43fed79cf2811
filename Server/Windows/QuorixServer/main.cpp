// QuorixServer: the program entry. It takes no options.
//
// With a desktop (the session names a display and the toolkit reaches it)
// the main thread runs the tray window's message loop: the tray icon, its
// menu and dialogs, and the four timers. Without one it runs headless: the
// tray's state goes to the standard error stream, message boxes take their
// default answer, and the main thread waits for SIGTERM or SIGINT.
//
// Either way the start-up runs on the service thread, and once the server
// is ready the control socket (qxserverctl) offers the tray menu's actions.
// SIGTERM, SIGINT and the control tool's exit run the Exit sequence without
// its question; a start that must not go on (another server, no query
// library) ends the program without any announcement.
//
// Once told to end, the program is gone within a second: the Exit sequence
// announces the end, every thread is asked to stop, and whatever has not
// finished a second after the signal (a delivery waiting on a silent
// recipient, a mail server that does not answer) ends with the process, as
// the threads of the program always have. Every store is written so that
// an end at any moment leaves its last complete state.
#include <QApplication>
#include <QMetaObject>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

#include "Platform/control_signals.h"
#include "Platform/display.h"
#include "Platform/instance_lock.h"
#include "Platform/process.h"
#include "Server/Windows/QuorixServer/admin/control_server.h"
#include "Server/Windows/QuorixServer/core/fatal_exit.h"
#include "Server/Windows/QuorixServer/core/message_boxes.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/core/server_core.h"
#include "Server/Windows/QuorixServer/core/tray_icon.h"
#include "Server/Windows/QuorixServer/tray/tray_message_boxes.h"
#include "Server/Windows/QuorixServer/tray/tray_window.h"

namespace {

using namespace quorix::server;
namespace platform = quorix::platform;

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
          platform::exitProcessNow(0);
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

// The desktop's application, or null when there is none: the toolkit falls
// back to its offscreen platform when the named display cannot be reached.
std::unique_ptr<QApplication> openDesktop() {
  const std::string desktop = platform::desktopPlatformName();
  if (desktop.empty()) return nullptr;
  static std::string platformList = desktop + ";offscreen";
  static char name[] = "QuorixServer";
  static char option[] = "-platform";
  static char* argv[] = {name, option, platformList.data(), nullptr};
  static int argc = 3;
  auto app = std::make_unique<QApplication>(argc, argv);
  if (QGuiApplication::platformName() == "offscreen") return nullptr;
  app->setQuitOnLastWindowClosed(false);
  return app;
}

bool takeInstance(ServerContext& context, platform::InstanceLock& instance) {
  if (instance.acquire(kInstanceName) != platform::InstanceLockCode::Acquired) {
    ShowMessageBox(context, "Quorix Server is already running on this system", kServerCaption, stopBox());
    return false;
  }
  context.instanceLock = &instance;
  return true;
}

int runHeadless() {
  ServerContext context;
  platform::InstanceLock instance;
  if (!takeInstance(context, instance)) return 0;

  HeadlessTray tray;
  context.tray = &tray;
  tray.AddTrayIcon(kIconStarting, kTipStartingUp);

  ServerCore core{context, ServerOptions{}};
  ControlServer control(context, {[] { platform::requestExit(); }});
  std::thread service([&core, &control] {
    // ServiceThread: the start-up; a start that must not go on asks the
    // main thread to end the program.
    if (core.StartServer() == StartOutcome::Ready) {
      control.start();
    } else {
      platform::requestEnd();
    }
  });

  const platform::ControlSignal signal = platform::waitForControlSignal();
  EndDeadline deadline(kEndWithin);
  if (signal == platform::ControlSignal::EndRequested) {
    // Another server, or no query library: leave without announcing anything.
    tray.DeleteTrayIcon();
    releaseInstanceLock(context);
    core.stop();
  } else {
    core.RunExitSequence();
  }
  service.join();
  control.stop();
  deadline.finished();
  return 0;
}

int runWithTray(QApplication& app) {
  ServerContext context;
  tray::TrayMessageBoxes boxes(&app);
  context.boxes = &boxes;
  platform::InstanceLock instance;
  if (!takeInstance(context, instance)) return 0;

  ServerCore core{context, ServerOptions{}};
  tray::ServerTrayWindow window(context, {[&core] { core.RunExitSequence(); }, nullptr, nullptr}, &boxes);
  context.tray = &window;
  context.timers = &window;
  window.AddTrayIcon(kIconStarting, kTipStartingUp);

  const auto exitFromOutside = [&window] {
    QMetaObject::invokeMethod(&window, [&window] { window.exitWithoutQuestion(); }, Qt::QueuedConnection);
  };
  ControlServer control(context, {exitFromOutside});
  std::thread service([&core, &control, &window] {
    if (core.StartServer() == StartOutcome::Ready) {
      control.start();
    } else {
      window.postServerExit();
    }
  });
  std::atomic<bool> loopEnded{false};
  // Armed by the signal, or by the end of the loop when the menu ended it.
  std::unique_ptr<EndDeadline> deadline;
  std::thread signalWaiter([&loopEnded, &exitFromOutside, &deadline] {
    for (;;) {
      const platform::ControlSignal signal = platform::waitForControlSignal();
      if (loopEnded.load()) return;
      if (signal != platform::ControlSignal::EndRequested) {
        deadline = std::make_unique<EndDeadline>(kEndWithin);
        exitFromOutside();
        return;
      }
    }
  });

  const int status = app.exec();
  loopEnded.store(true);
  platform::requestEnd();  // wakes the signal thread
  signalWaiter.join();
  if (!deadline) deadline = std::make_unique<EndDeadline>(kEndWithin);
  control.stop();
  core.stop();
  service.join();
  context.tray = nullptr;
  context.timers = nullptr;
  deadline->finished();
  return status;
}

}  // namespace

int main() {
  // Every thread inherits the blocked signals, so only the wait for them sees them.
  platform::takeControlSignals();
  if (std::unique_ptr<QApplication> app = openDesktop()) return runWithTray(*app);
  return runHeadless();
}

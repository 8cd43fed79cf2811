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
// library, a fatal error such as a data folder that cannot be written) ends
// the program without any announcement.
//
// Once told to end, by the tray's Exit, the control tool or a signal, the
// program is gone within a second (core/program_end.h): the tray's thread
// only announces the end and leaves its message loop, and the waits for the
// threads come afterwards, under the deadline. A start that must not go on
// shows why in a box, and the tray program ends once the box is answered
// (a fatal error with the failing call's error number as its status).
#include <QApplication>
#include <QMetaObject>
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "Platform/processes/control_signals.h"
#include "Platform/desktop/display.h"
#include "Platform/processes/instance_lock.h"
#include "Server/Windows/QuorixServer/admin/control_server.h"
#include "Server/Windows/QuorixServer/core/fatal_exit.h"
#include "Server/Windows/QuorixServer/core/message_boxes.h"
#include "Server/Windows/QuorixServer/core/program_end.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/core/server_core.h"
#include "Server/Windows/QuorixServer/core/tray_icon.h"
#include "Server/Windows/QuorixServer/tray/tray_message_boxes.h"
#include "Server/Windows/QuorixServer/tray/tray_window.h"

namespace {

using namespace quorix::server;
namespace platform = quorix::platform;

constexpr const char* kInstanceName = "QuorixServer3_0_Instance";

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
  ProgramEnd end(context, core);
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
  // Another server, or no query library: leave without announcing anything.
  end.begin(signal == platform::ControlSignal::EndRequested ? ProgramEnd::Announce::No : ProgramEnd::Announce::Yes);
  control.stop();
  core.stop();
  service.join();
  end.finished();
  return 0;
}

int runWithTray(QApplication& app) {
  ServerContext context;
  tray::TrayMessageBoxes boxes(&app);
  context.boxes = &boxes;
  // A start-up that must end tells why and waits for the answer.
  context.answeredBoxes = &boxes.answered();
  platform::InstanceLock instance;
  if (!takeInstance(context, instance)) return 0;

  ServerCore core{context, ServerOptions{}};
  ProgramEnd end(context, core);
  // The tray's Exit: the end is announced on the tray's thread, which then
  // leaves its loop at once; it never waits for a request.
  tray::ServerTrayWindow window(context, {[&end] { end.begin(ProgramEnd::Announce::Yes); }, nullptr, nullptr},
                                &boxes);
  context.tray = &window;
  context.timers = &window;
  window.AddTrayIcon(kIconStarting, kTipStartingUp);

  // The control tool and the signals: the deadline runs from the order on,
  // whatever the tray's thread is busy with, and the tray's thread runs the
  // Exit sequence as soon as it gets to it.
  const auto exitFromOutside = [&window, &end] {
    end.armDeadline();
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
  std::thread signalWaiter([&loopEnded, &exitFromOutside] {
    for (;;) {
      const platform::ControlSignal signal = platform::waitForControlSignal();
      if (loopEnded.load()) return;
      if (signal != platform::ControlSignal::EndRequested) {
        exitFromOutside();
        return;
      }
    }
  });

  const int status = app.exec();
  loopEnded.store(true);
  platform::requestEnd();  // wakes the signal thread
  signalWaiter.join();
  // However the loop ended, the threads now have their grace time to end
  // (a start that must not go on announced nothing, and announces nothing now).
  end.begin(ProgramEnd::Announce::No);
  control.stop();
  core.stop();
  service.join();
  context.tray = nullptr;
  context.timers = nullptr;
  end.finished();
  return status;
}

}  // namespace

int main() {
  // Every thread inherits the blocked signals, so only the wait for them sees them.
  platform::takeControlSignals();
  if (std::unique_ptr<QApplication> app = openDesktop()) return runWithTray(*app);
  return runHeadless();
}

// What the tray's window tests share: the one QApplication of the test
// program (offscreen unless a platform is chosen), and the pictures each
// test saves of what it shows, under build/screenshots/.
#pragma once

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QWidget>
#include <cstdlib>
#include <string>

namespace quorix::server::tray::testing {

inline QApplication& testApplication() {
  static int argc = 1;
  static char name[] = "server_tray_test";
  static char* argv[] = {name, nullptr};
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Runs the event loop until the condition holds or the time-out passes.
template <typename Condition>
bool processEventsUntil(Condition&& condition, int timeoutMs = 5000) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// Saves what the widget shows as <name>.png; false when it cannot.
inline bool saveScreenshot(QWidget& widget, const std::string& name) {
  const QString folder = QX_SCREENSHOT_DIR;
  if (!QDir().mkpath(folder)) return false;
  widget.adjustSize();
  return widget.grab().save(folder + "/" + QString::fromStdString(name) + ".png");
}

}  // namespace quorix::server::tray::testing

// The one QGuiApplication that the note body's targets need for fonts and
// images, on the offscreen platform, made on first use and destroyed at
// exit (with the font caches it holds). Qt's own warnings (fonts without
// the shaping tables a script needs) are not what the targets look for and
// are kept out of the fuzzer's log.
#pragma once

#include <QGuiApplication>
#include <cstdlib>

namespace quorix::fuzz {

inline void guiApplication() {
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  static const bool ready = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return true;
  }();
  static QGuiApplication app(argc, argv);
  (void)ready;
}

}  // namespace quorix::fuzz

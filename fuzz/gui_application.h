// The one QGuiApplication that the note body's targets need for fonts and
// images, on the offscreen platform, made on first use and kept for the
// whole run.
#pragma once

#include <QGuiApplication>
#include <cstdlib>

namespace quorix::fuzz {

inline void guiApplication() {
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
}

}  // namespace quorix::fuzz

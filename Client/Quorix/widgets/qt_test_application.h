// The one QApplication of a widget test program, made at first use so that
// listing the tests needs no display. Without a display setting the tests run
// on the offscreen platform.
#pragma once

#include <QApplication>
#include <cstdlib>

namespace quorix::widgets {

inline QApplication& testApplication() {
  static int argc = 1;
  static char name[] = "quorix_widget_test";
  static char* argv[] = {name, nullptr};
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

}  // namespace quorix::widgets

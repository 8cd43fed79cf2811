// The one QApplication of a widget test program, made at first use so that
// listing the tests needs no display. Without a display setting the tests run
// on the offscreen platform.
#pragma once

#include <QApplication>
#include <QDir>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace quorix::widgets {

inline QApplication& testApplication() {
  static int argc = 1;
  static char name[] = "quorix_widget_test";
  static char* argv[] = {name, nullptr};
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// The application on an offscreen screen of the given size (the offscreen
// platform's own is 800 x 600), for tests of windows that need more room.
// Called before the application exists; on a platform named otherwise
// (a real display) the screen is left as it is. The screen's description
// is written to the temporary folder.
inline QApplication& testApplicationOnScreen(int width, int height) {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (QApplication::instance() == nullptr && (platform == nullptr || std::string(platform) == "offscreen")) {
    const std::string path = QDir::temp().filePath(QStringLiteral("qx_offscreen_%1x%2_%3.json")
                                                       .arg(width)
                                                       .arg(height)
                                                       .arg(QCoreApplication::applicationPid()))
                                 .toStdString();
    if (std::FILE* file = std::fopen(path.c_str(), "w")) {
      std::fprintf(file,
                   "{\"synchronousWindowSystemEvents\": false, \"windowFrameMargins\": true, \"screens\": "
                   "[{\"name\": \"OffscreenScreen\", \"x\": 0, \"y\": 0, \"width\": %d, \"height\": %d, "
                   "\"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}\n",
                   width, height);
      std::fclose(file);
      setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).c_str(), 1);
    }
  }
  return testApplication();
}

}  // namespace quorix::widgets

// The one application of the notes benchmarks that show windows, on Qt's
// offscreen platform unless QT_QPA_PLATFORM names another.
#pragma once

#include <QApplication>
#include <cstdlib>

namespace quorix::bench_notes {

inline QApplication& notesApplication() {
  static int argc = 1;
  static char name[] = "notes_bench";
  static char* argv[] = {name, nullptr};
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QApplication app(argc, argv);
  return app;
}

}  // namespace quorix::bench_notes

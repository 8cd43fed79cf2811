// Window tests save what a window shows as build/screenshots/<name>.png, so
// that a person can look at it. The folder is made on first use.
#pragma once

#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

#ifndef QUORIX_SCREENSHOT_DIR
#error "QUORIX_SCREENSHOT_DIR names the screenshot folder; link qx_widget_test_support"
#endif

namespace quorix::widgets {

// True when the picture was written.
inline bool saveScreenshot(QWidget& widget, const QString& name) {
  const QString folder = QStringLiteral(QUORIX_SCREENSHOT_DIR);
  if (!QDir().mkpath(folder)) return false;
  return widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"), "PNG");
}

}  // namespace quorix::widgets

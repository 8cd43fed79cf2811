#include "Client/Quorix/app/idle_pixmap_cache.h"

#include <QApplication>
#include <QEvent>
#include <QPixmapCache>
#include <QWidget>

namespace quorix::client {

void CIdlePixmapCache::install() {
  if (installed_ || QCoreApplication::instance() == nullptr) return;
  installed_ = true;
  QCoreApplication::instance()->installEventFilter(this);
}

bool CIdlePixmapCache::anyWindowShown() {
  const QWidgetList windows = QApplication::topLevelWidgets();
  for (const QWidget* window : windows) {
    if (window->isVisible()) return true;
  }
  return false;
}

bool CIdlePixmapCache::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Hide && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow() &&
      !anyWindowShown()) {
    QPixmapCache::clear();
  }
  return false;
}

}  // namespace quorix::client

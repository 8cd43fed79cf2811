#include "Client/Quorix/app/idle_pixmap_cache.h"

#include <gtest/gtest.h>

#include <QPixmap>
#include <QPixmapCache>
#include <QWidget>

#include "Client/Quorix/widgets/qt_test_application.h"

namespace quorix::client {
namespace {

// What the style keeps of a window it drew: a pixmap in the cache that is
// still in use elsewhere (the cache's timer keeps running for those).
QPixmap cachePicture(const QString& key) {
  QPixmap picture(16, 16);
  picture.fill(Qt::blue);
  QPixmapCache::insert(key, picture);
  return picture;
}

bool cached(const QString& key) {
  QPixmap found;
  return QPixmapCache::find(key, &found);
}

// The cache is emptied when the last shown window hides, and kept while
// another one still shows.
TEST(IdlePixmapCache, EmptiedWhenTheLastShownWindowHides) {
  widgets::testApplication();
  CIdlePixmapCache idle;
  idle.install();
  QWidget first;
  QWidget second;
  first.show();
  second.show();
  const QPixmap inUse = cachePicture("qx-idle-test");
  ASSERT_TRUE(cached("qx-idle-test"));

  first.hide();
  EXPECT_TRUE(cached("qx-idle-test")) << "emptied while a window still shows";
  second.hide();
  EXPECT_FALSE(cached("qx-idle-test")) << "kept with no window shown";
  EXPECT_FALSE(CIdlePixmapCache::anyWindowShown());
}

}  // namespace
}  // namespace quorix::client

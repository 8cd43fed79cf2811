// The toolkit's pixmap cache while no window shows. The style keeps what it
// drew (frames, buttons, gradients) in that cache, and the cache looks
// every 30 seconds for pixmaps it can drop, for as long as it holds any:
// a client in the tray with no window shown would wake twice a minute for
// nothing. When the program's last shown window hides, the cache is
// emptied, which stops that timer; the next window shown fills it again.
#pragma once

#include <QObject>

namespace quorix::client {

class CIdlePixmapCache : public QObject {
 public:
  // Watches the application's windows from now on (on the window thread,
  // once the application exists).
  void install();
  // True when one of the program's top-level windows is shown.
  static bool anyWindowShown();

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool installed_ = false;
};

}  // namespace quorix::client

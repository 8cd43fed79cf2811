// The tip of the server's tray icon, shown by a left click. Trays that
// never tell of the pointer resting on the icon show no tip by themselves,
// and the toolkit's own tool tip goes with the next press or release of a
// mouse button: the release of the very click that asked for it. This tip
// stays up until its time is up or the menu opens; another click shows it
// afresh.
#pragma once

#include <QLabel>
#include <QTimer>

namespace quorix::server::tray {

class TrayTip final : public QLabel {
 public:
  // How long the tip stays up.
  static constexpr int kShownForMs = 6000;

  explicit TrayTip(QWidget* owner = nullptr);

  // Shows text beside the point (the pointer), inside the screen that holds it.
  void showAt(const QPoint& point, const QString& text);

 private:
  QTimer hideTimer_;
};

}  // namespace quorix::server::tray

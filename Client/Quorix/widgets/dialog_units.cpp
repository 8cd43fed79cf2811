#include "Client/Quorix/widgets/dialog_units.h"

#include <QFontMetrics>

#include "Client/Quorix/widgets/system_metrics.h"

namespace quorix::widgets {

QFont dialogFont() {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(pointsToPixels(8));
  return font;
}

QRect dialogUnitsToPixels(const QFont& font, const QRect& units) {
  const QFontMetrics metrics(font);
  const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  const int baseX = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
  const int baseY = metrics.height();
  return QRect(MulDiv(units.x(), baseX, 4), MulDiv(units.y(), baseY, 8), MulDiv(units.width(), baseX, 4),
               MulDiv(units.height(), baseY, 8));
}

}  // namespace quorix::widgets

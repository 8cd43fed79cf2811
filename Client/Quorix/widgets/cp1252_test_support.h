// What window tests of 8-bit text fields share: typing text as a keyboard
// does, the refusal tip of a guarded field, and a picture of a window with
// the tip where it stands on the screen.
#pragma once

#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <string>

#include "Client/Quorix/widgets/screenshots.h"

namespace quorix::widgets {

// The punctuation people type every day that code page 1252 holds above
// Latin-1, and its bytes.
inline const QString kTypedPunctuation = QStringLiteral("€ ‚ „ … † ‡ ‰ ‘ ’ “ ” – — ™");
inline const std::string kTypedPunctuationBytes = "\x80 \x82 \x84 \x85 \x86 \x87 \x89 \x91 \x92 \x93 \x94 \x96 \x97 \x99";

// Bytes 0x80 to 0x9F as a stored file holds them, and the characters they
// show as; the five the code page leaves unassigned show as the C1 controls
// of their value.
inline const std::string kHighBytes = [] {
  std::string bytes;
  for (int b = 0x80; b < 0xA0; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}();
inline const QString kHighBytesText = QString::fromUtf16(
    u"€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008DŽ\u008F\u0090‘’“”•–—˜™š›œ\u009DžŸ");

// One key per character: the key press and release carry the character, so
// characters no key code names (the euro sign, curly quotes, a check mark)
// arrive as typed too.
inline void typeKeys(QWidget* widget, QStringView text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
    const QString character = text.mid(i, pair ? 2 : 1).toString();
    const char16_t unit = text[i].unicode();
    const Qt::Key key = unit >= 0x20 && unit < 0x7F ? static_cast<Qt::Key>(QChar(unit).toUpper().unicode())
                                                    : Qt::Key_unknown;
    QTest::sendKeyEvent(QTest::Click, widget, key, character, Qt::NoModifier);
    if (pair) ++i;
  }
}

// The refusal tip of a guarded field; null before it first refused.
inline QLabel* refusalTipOf(QWidget* field) {
  return field->findChild<QLabel*>(QStringLiteral("cp1252RefusalTip"), Qt::FindDirectChildrenOnly);
}

// Saves the window with the field's tip drawn where it shows, when it
// shows. True when the picture was written.
inline bool saveScreenshotWithTip(QWidget& window, QWidget* field, const QString& name) {
  QPixmap picture = window.grab();
  if (QLabel* tip = refusalTipOf(field); tip != nullptr && tip->isVisible()) {
    const QPoint at = tip->geometry().topLeft() - window.mapToGlobal(QPoint(0, 0));
    QPixmap larger(std::max(picture.width(), at.x() + tip->width()), std::max(picture.height(), at.y() + tip->height()));
    larger.fill(Qt::white);
    QPainter painter(&larger);
    painter.drawPixmap(0, 0, picture);
    painter.drawPixmap(at, tip->grab());
    painter.end();
    picture = larger;
  }
  const QString folder = QStringLiteral(QUORIX_SCREENSHOT_DIR);
  if (!QDir().mkpath(folder)) return false;
  return picture.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"), "PNG");
}

}  // namespace quorix::widgets

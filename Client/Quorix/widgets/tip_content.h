// What a tool of the tip window shows: an ordered list of elements, each a
// text run or a formatting switch, rendered in order at the end of the tip's
// text. TipContent is both the tool record the tip keeps and the builder
// that an owner fills before handing it to the tip.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

namespace quorix::widgets {

struct TipElement {
  enum Kind : std::uint8_t {
    Text = 0,
    Bitmap = 1,  // kept, not shown
    Icon = 2,    // kept, not shown
    Bold = 3,
    Italic = 4,
    Underline = 5,
    TextColor = 6,
    FontFace = 7,
    FontSize = 8,
    Bullet = 9,
    Alignment = 16,  // 1 left, 2 centre, 3 right
    Indent = 17,     // 1 one level deeper, 0 one level back
  };

  Kind kind = Text;
  QString text;             // Text, FontFace
  QPixmap bitmap;           // Bitmap
  QIcon icon;               // Icon
  int width = 0;            // Bitmap, Icon
  int height = 0;           // Bitmap, Icon
  int value = 0;            // Bold, Italic, Underline, Bullet (on/off), FontSize, Alignment, Indent
  std::uint32_t colour = 0; // TextColor (COLORREF)
};

class TipContent {
 public:
  static constexpr int kMaxFaceName = 31;

  int toolId = 0;
  QPointer<QWidget> host;
  QRect rect;              // the tool's area in the tip owner's client coordinates
  bool rich = false;       // true: the elements are shown; false: the plain text
  int cachedWidth = -1;    // -1: not measured
  int cachedHeight = 0;
  QString text;            // text of a plain tool
  std::vector<std::unique_ptr<TipElement>> elements;

  void AddText(const QString& text);
  void AddBitmap(const QPixmap& bitmap, int width, int height);
  void AddIcon(const QIcon& icon, int width, int height);
  void AddBold(bool on);
  void AddItalic(bool on);
  void AddUnderline(bool on);
  void AddTextColor(std::uint32_t colour);
  // A face name longer than 31 characters is not accepted: false, and
  // nothing is appended.
  bool AddFontFace(const QString& face);
  void AddFontSize(int points);
  void AddBullet(bool on);
  void AddAlignment(int alignment);
  void AddIndent();
  void AddOutdent();

  // Frees every element and empties the list.
  void RemoveAll() { elements.clear(); }

 private:
  TipElement& append(TipElement::Kind kind);
};

}  // namespace quorix::widgets

#include "Client/Quorix/widgets/tip_content.h"

namespace quorix::widgets {

TipElement& TipContent::append(TipElement::Kind kind) {
  auto element = std::make_unique<TipElement>();
  element->kind = kind;
  elements.push_back(std::move(element));
  return *elements.back();
}

void TipContent::AddText(const QString& value) { append(TipElement::Text).text = value; }

void TipContent::AddBitmap(const QPixmap& bitmap, int width, int height) {
  TipElement& e = append(TipElement::Bitmap);
  e.bitmap = bitmap;
  e.width = width;
  e.height = height;
}

void TipContent::AddIcon(const QIcon& icon, int width, int height) {
  TipElement& e = append(TipElement::Icon);
  e.icon = icon;
  e.width = width;
  e.height = height;
}

void TipContent::AddBold(bool on) { append(TipElement::Bold).value = on ? 1 : 0; }

void TipContent::AddItalic(bool on) { append(TipElement::Italic).value = on ? 1 : 0; }

void TipContent::AddUnderline(bool on) { append(TipElement::Underline).value = on ? 1 : 0; }

void TipContent::AddTextColor(std::uint32_t colour) { append(TipElement::TextColor).colour = colour; }

bool TipContent::AddFontFace(const QString& face) {
  if (face.size() > kMaxFaceName) return false;
  append(TipElement::FontFace).text = face;
  return true;
}

void TipContent::AddFontSize(int points) { append(TipElement::FontSize).value = points; }

void TipContent::AddBullet(bool on) { append(TipElement::Bullet).value = on ? 1 : 0; }

void TipContent::AddAlignment(int alignment) { append(TipElement::Alignment).value = alignment; }

void TipContent::AddIndent() { append(TipElement::Indent).value = 1; }

void TipContent::AddOutdent() { append(TipElement::Indent).value = 0; }

}  // namespace quorix::widgets

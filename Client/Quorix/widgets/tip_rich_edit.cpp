#include "Client/Quorix/widgets/tip_rich_edit.h"

#include <QFontDatabase>
#include <algorithm>
#include <QTextBlock>
#include <QTextList>

#include "Client/Quorix/widgets/colorref.h"
#include "Client/Quorix/widgets/system_metrics.h"

namespace quorix::widgets {
namespace {

// The paragraph values as they were set, kept with the paragraph.
constexpr int kStartIndentProperty = QTextFormat::UserProperty + 1;
constexpr int kOffsetProperty = QTextFormat::UserProperty + 2;
constexpr int kBulletProperty = QTextFormat::UserProperty + 3;

bool isWordCharacter(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

}  // namespace

int twipsToPixels(int twips) { return MulDiv(twips, logPixelsY(), 1440); }

CTipRichEdit::CTipRichEdit(QWidget* parent) : QTextEdit(parent) {
  setObjectName(QStringLiteral("1234"));
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTextInteractionFlags(Qt::NoTextInteraction);
  setAcceptRichText(true);
  document()->setDocumentMargin(1);
}

void CTipRichEdit::applyCharFormat(const QTextCharFormat& format) {
  QTextCursor caret = textCursor();
  if (!caret.hasSelection()) {
    // An insertion point inside a word formats that whole word too.
    const int position = caret.position();
    if (position > 0 && isWordCharacter(document()->characterAt(position - 1)) &&
        isWordCharacter(document()->characterAt(position))) {
      QTextCursor word = caret;
      word.select(QTextCursor::WordUnderCursor);
      word.mergeCharFormat(format);
    }
  }
  mergeCurrentCharFormat(format);
}

void CTipRichEdit::ResetCharFormat() {
  const QFont status = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  document()->setDefaultFont(status);
  QTextCharFormat format;
  format.setFontFamilies({status.family()});
  // The status font's own size (its height as a point size).
  format.setFontPointSize(status.pointSizeF() > 0 ? status.pointSizeF() : 9);
  format.setForeground(colorRef(0x000000));
  format.setFontWeight(QFont::Normal);
  format.setFontItalic(false);
  format.setFontUnderline(false);
  setCurrentCharFormat(format);
}

void CTipRichEdit::SetBold(bool on) {
  QTextCharFormat format;
  format.setFontWeight(on ? QFont::Bold : QFont::Normal);
  applyCharFormat(format);
}

void CTipRichEdit::SetItalic(bool on) {
  QTextCharFormat format;
  format.setFontItalic(on);
  applyCharFormat(format);
}

void CTipRichEdit::SetUnderline(bool on) {
  QTextCharFormat format;
  format.setFontUnderline(on);
  applyCharFormat(format);
}

void CTipRichEdit::SetTextColor(std::uint32_t colour) {
  QTextCharFormat format;
  format.setForeground(colorRef(colour));
  applyCharFormat(format);
}

void CTipRichEdit::SetFontFace(const QString& face) {
  QTextCharFormat format;
  format.setFontFamilies({face});
  applyCharFormat(format);
}

void CTipRichEdit::SetFontSize(int points) {
  QTextCharFormat format;
  format.setFontPointSize(points);
  applyCharFormat(format);
}

void CTipRichEdit::applyParagraph(int startIndent, int offset, bool bullet) {
  QTextCursor caret = textCursor();
  QTextBlockFormat block = caret.blockFormat();
  block.setProperty(kStartIndentProperty, startIndent);
  block.setProperty(kOffsetProperty, offset);
  block.setProperty(kBulletProperty, bullet);
  // Following lines start at start + offset; the first line at start, or,
  // with a bullet, the bullet at start and the text at start + offset.
  block.setLeftMargin(twipsToPixels(startIndent + offset));
  block.setTextIndent(bullet ? 0 : -twipsToPixels(offset));
  block.setIndent(0);
  QTextList* list = caret.currentList();
  if (!bullet) {
    if (list != nullptr) list->remove(caret.block());
    block.setObjectIndex(-1);  // the paragraph leaves its list
  }
  caret.setBlockFormat(block);
  if (bullet && list == nullptr) {
    QTextListFormat listFormat;
    listFormat.setStyle(QTextListFormat::ListDisc);
    listFormat.setIndent(0);
    caret.createList(listFormat);
  }
  setTextCursor(caret);
}

void CTipRichEdit::SetBullet(bool on) {
  const int start = indentLevel_ * kTwipsPerLevel + (on ? kBulletIndent : 0);
  applyParagraph(start, on ? kBulletOffset : 0, on);
}

bool CTipRichEdit::SetAlignment(int alignment) {
  Qt::Alignment align;
  switch (alignment) {
    case 1: align = Qt::AlignLeft; break;
    case 2: align = Qt::AlignHCenter; break;
    case 3: align = Qt::AlignRight; break;
    default: return false;
  }
  QTextCursor caret = textCursor();
  QTextBlockFormat block;
  block.setAlignment(align);
  caret.mergeBlockFormat(block);
  setTextCursor(caret);
  return true;
}

void CTipRichEdit::ResetParagraphFormat() {
  applyParagraph(0, 0, false);
  SetAlignment(1);
}

void CTipRichEdit::Indent() {
  ++indentLevel_;
  applyParagraph(indentLevel_ * kTwipsPerLevel, paragraphFormat().offset, false);
}

void CTipRichEdit::Outdent() {
  if (indentLevel_ > 0) --indentLevel_;
  applyParagraph(indentLevel_ * kTwipsPerLevel, paragraphFormat().offset, false);
}

void CTipRichEdit::SetSel(int start, int end) {
  QTextCursor caret = textCursor();
  const int length = GetTextLength();
  start = std::clamp(start, 0, length);
  end = std::clamp(end, 0, length);
  // Setting the caret where it already is keeps the format chosen for the
  // next insertion.
  if (!caret.hasSelection() && start == end && caret.position() == end) return;
  caret.setPosition(start);
  caret.setPosition(end, QTextCursor::KeepAnchor);
  setTextCursor(caret);
}

void CTipRichEdit::ReplaceSel(const QString& value) { insertPlainText(value); }

int CTipRichEdit::GetTextLength() const { return document()->characterCount() - 1; }

CTipRichEdit::ParagraphFormat CTipRichEdit::paragraphFormat() const {
  const QTextBlockFormat block = textCursor().blockFormat();
  ParagraphFormat result;
  result.startIndent = block.intProperty(kStartIndentProperty);
  result.offset = block.intProperty(kOffsetProperty);
  result.bullet = block.boolProperty(kBulletProperty);
  if (block.alignment() & Qt::AlignHCenter) {
    result.alignment = 2;
  } else if (block.alignment() & Qt::AlignRight) {
    result.alignment = 3;
  }
  return result;
}

}  // namespace quorix::widgets

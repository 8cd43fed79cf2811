#include "Client/Quorix/widgets/rich_text_formats.h"

#include <QFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include "Client/Quorix/widgets/colorref.h"

namespace quorix::widgets {
namespace {

constexpr double kTwipsPerPixel = 15.0;

bool isWordCharacter(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Every block of the selection (the caret's block without one).
template <typename F>
void forEachBlock(const QTextCursor& cursor, F f) {
  const QTextDocument* document = cursor.document();
  QTextBlock block = document->findBlock(cursor.selectionStart());
  const QTextBlock last = document->findBlock(cursor.selectionEnd());
  for (;;) {
    f(block);
    if (block == last || !block.isValid()) break;
    block = block.next();
  }
}

}  // namespace

void applyCharFormatAtCaret(QTextCursor& caret, const QTextCharFormat& change) {
  if (!caret.hasSelection()) {
    const QTextDocument* document = caret.document();
    const int position = caret.position();
    if (position > 0 && isWordCharacter(document->characterAt(position - 1)) &&
        isWordCharacter(document->characterAt(position))) {
      QTextCursor word = caret;
      word.select(QTextCursor::WordUnderCursor);
      word.mergeCharFormat(change);
    }
  }
  caret.mergeCharFormat(change);
}

void setBoldAtCaret(QTextCursor& caret, bool on) {
  QTextCharFormat change;
  change.setFontWeight(on ? QFont::Bold : QFont::Normal);
  applyCharFormatAtCaret(caret, change);
}

void setItalicAtCaret(QTextCursor& caret, bool on) {
  QTextCharFormat change;
  change.setFontItalic(on);
  applyCharFormatAtCaret(caret, change);
}

void setUnderlineAtCaret(QTextCursor& caret, bool on) {
  QTextCharFormat change;
  change.setFontUnderline(on);
  applyCharFormatAtCaret(caret, change);
}

void setTextColourAtCaret(QTextCursor& caret, std::uint32_t colour) {
  QTextCharFormat change;
  change.setForeground(colorRef(colour));
  applyCharFormatAtCaret(caret, change);
}

void setFontFaceAtCaret(QTextCursor& caret, const QString& face) {
  QTextCharFormat change;
  change.setFontFamilies({face});
  applyCharFormatAtCaret(caret, change);
}

void setFontSizeAtCaret(QTextCursor& caret, int points) {
  if (points <= 0) return;
  QTextCharFormat change;
  change.setFontPointSize(points);
  applyCharFormatAtCaret(caret, change);
}

bool setAlignment(QTextCursor& cursor, int alignment) {
  Qt::Alignment align;
  switch (alignment) {
    case 1: align = Qt::AlignLeft; break;
    case 2: align = Qt::AlignHCenter; break;
    case 3: align = Qt::AlignRight; break;
    default: return false;
  }
  QTextBlockFormat format;
  format.setAlignment(align);
  cursor.mergeBlockFormat(format);
  return true;
}

int alignmentAt(const QTextCursor& cursor) {
  const Qt::Alignment align = cursor.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
  if (align == Qt::AlignLeft || align == Qt::AlignLeading || align == 0) return 1;
  if (align & Qt::AlignHCenter) return 2;
  if (align == Qt::AlignRight || align == Qt::AlignTrailing) return 3;
  return 0;
}

void setParagraphIndents(QTextCursor& cursor, int startIndent, int offset, bool bullet) {
  QTextList* list = nullptr;
  forEachBlock(cursor, [&](const QTextBlock& block) {
    if (bullet) {
      if (block.textList() == nullptr) {
        // A bullet under a bulleted paragraph continues its list.
        if (list == nullptr) {
          const QTextBlock previous = block.previous();
          list = previous.isValid() ? previous.textList() : nullptr;
        }
        if (list != nullptr) {
          list->add(block);
        } else {
          QTextCursor at(block);
          QTextListFormat format;
          format.setStyle(QTextListFormat::ListDisc);
          format.setIndent(0);
          list = at.createList(format);
        }
      }
    } else if (QTextList* current = block.textList()) {
      current->remove(block);
    }
    QTextCursor at(block);
    QTextBlockFormat format = block.blockFormat();
    format.setProperty(kParagraphStartIndent, startIndent);
    format.setProperty(kParagraphOffset, offset);
    // The text starts at start + offset on every line but, without a
    // bullet, the first, which starts at start; a bullet stands left of its
    // text.
    format.setLeftMargin((startIndent + offset) / kTwipsPerPixel);
    format.setTextIndent(bullet ? 0 : -offset / kTwipsPerPixel);
    format.setIndent(0);
    if (!bullet) format.setObjectIndex(-1);
    at.setBlockFormat(format);
  });
}

void setBullet(QTextCursor& cursor, bool on, int level) {
  setParagraphIndents(cursor, level * kTwipsPerIndentLevel + (on ? kBulletStartIndent : 0), on ? kBulletOffset : 0,
                      on);
}

bool bulletAt(const QTextCursor& cursor) { return cursor.block().textList() != nullptr; }

int startIndentAt(const QTextCursor& cursor) { return cursor.blockFormat().intProperty(kParagraphStartIndent); }

int offsetAt(const QTextCursor& cursor) { return cursor.blockFormat().intProperty(kParagraphOffset); }

}  // namespace quorix::widgets

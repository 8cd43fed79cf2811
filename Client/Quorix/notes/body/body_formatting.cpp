#include "Client/Quorix/notes/body/body_formatting.h"

#include <QTextBlock>
#include <QTextList>

#include "Client/Quorix/notes/body/body_objects.h"

namespace quorix::client::body {

namespace {

constexpr int kTwipsPerLevel = 400;
constexpr int kBulletStart = 200;
constexpr int kBulletOffset = 320;
constexpr double kTwipsPerPixel = 15.0;

// Every block of the selection (the caret's block without one).
template <typename F>
void forEachBlock(QTextCursor& cursor, F f) {
  const QTextDocument* document = cursor.document();
  QTextBlock block = document->findBlock(cursor.selectionStart());
  const QTextBlock last = document->findBlock(cursor.selectionEnd());
  for (;;) {
    f(block);
    if (block == last || !block.isValid()) break;
    block = block.next();
  }
}

void setIndents(QTextCursor& cursor, const QTextBlock& block, int start, int offset) {
  QTextCursor at(block);
  QTextBlockFormat format = block.blockFormat();
  format.setProperty(kStartIndent, start);
  format.setProperty(kFirstOffset, offset);
  format.setLeftMargin((start + offset) / kTwipsPerPixel);
  format.setTextIndent(-offset / kTwipsPerPixel);
  at.setBlockFormat(format);
  (void)cursor;
}

}  // namespace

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

void setBullet(QTextCursor& cursor, bool on, int level) {
  const int start = level * kTwipsPerLevel + (on ? kBulletStart : 0);
  const int offset = on ? kBulletOffset : 0;
  QTextList* list = nullptr;
  forEachBlock(cursor, [&](const QTextBlock& block) {
    if (on) {
      if (block.textList() == nullptr) {
        if (list == nullptr) {
          QTextBlock previous = block.previous();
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
    setIndents(cursor, block, start, on ? offset : 0);
  });
}

bool bulletAt(const QTextCursor& cursor) { return cursor.block().textList() != nullptr; }

int startIndentAt(const QTextCursor& cursor) { return cursor.blockFormat().intProperty(kStartIndent); }

int offsetAt(const QTextCursor& cursor) { return cursor.blockFormat().intProperty(kFirstOffset); }

}  // namespace quorix::client::body

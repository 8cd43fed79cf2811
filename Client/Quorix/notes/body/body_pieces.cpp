#include "Client/Quorix/notes/body/body_pieces.h"

#include <QTextDocument>
#include <algorithm>
#include <vector>

namespace quorix::client::body {

namespace {

constexpr const char* kLastParagraphMark = "qx-piece-paragraphs";

int markOf(const QTextBlock& block) { return block.blockFormat().intProperty(kPieceParagraph); }
double rankOf(const QTextBlock& block) { return block.blockFormat().doubleProperty(kPieceRank); }

// The cuts that split a block's text into pieces, in order.
std::vector<qsizetype> cutsOf(QStringView text) {
  std::vector<qsizetype> cuts;
  qsizetype at = 0;
  while (text.size() - at > kPieceLength) {
    qsizetype cut = pieceCut(text.sliced(at), kPieceLength);
    // A piece holds at least one character (and never half a pair).
    if (cut == 0) cut = text.at(at).isHighSurrogate() ? 2 : 1;
    at += cut;
    cuts.push_back(at);
  }
  return cuts;
}

// Splits one block into pieces of at most kPieceLength characters.
void splitBlock(QTextDocument& document, const QTextBlock& block) {
  const QString text = block.text();
  const std::vector<qsizetype> cuts = cutsOf(text);
  if (cuts.empty()) return;
  int mark = markOf(block);
  double rank = rankOf(block);
  if (mark == 0) {
    mark = newPieceParagraph(document);
    rank = 0;
    QTextBlockFormat marked;
    marked.setProperty(kPieceParagraph, mark);
    marked.setProperty(kPieceRank, rank);
    QTextCursor(block).mergeBlockFormat(marked);
  }
  // The new pieces rank between this block and the piece that follows it.
  const QTextBlock next = block.next();
  const double after = next.isValid() && continuesParagraph(next) ? rankOf(next) : rank + 1;
  const QTextBlockFormat first = block.blockFormat();
  const int start = block.position();
  const auto count = static_cast<double>(cuts.size() + 1);
  // From the last cut back, so the earlier cuts keep their positions.
  for (std::size_t i = cuts.size(); i-- > 0;) {
    QTextCursor at(&document);
    at.setPosition(start + static_cast<int>(cuts[i]));
    at.insertBlock(continuationFormat(first, mark, rank + (after - rank) * static_cast<double>(i + 1) / count));
  }
}

}  // namespace

bool continuesParagraph(const QTextBlock& block) {
  const QTextBlock previous = block.previous();
  if (!previous.isValid()) return false;
  const int mark = markOf(block);
  return mark != 0 && mark == markOf(previous) && rankOf(block) > rankOf(previous);
}

int newPieceParagraph(QTextDocument& document) {
  const int mark = document.property(kLastParagraphMark).toInt() + 1;
  document.setProperty(kLastParagraphMark, mark);
  return mark;
}

qsizetype blankCut(QStringView text, qsizetype room) {
  for (qsizetype i = std::min(room, text.size()); i > 0; --i) {
    if (text.at(i - 1).isSpace()) return i;
  }
  return 0;
}

qsizetype hardCut(QStringView text, qsizetype room) {
  qsizetype cut = std::clamp<qsizetype>(room, 0, text.size());
  while (cut > 0 && cut < text.size() && (text.at(cut).isLowSurrogate() || text.at(cut).isMark())) --cut;
  return cut;
}

qsizetype pieceCut(QStringView text, qsizetype room) {
  const qsizetype blank = blankCut(text, room);
  return blank > 0 ? blank : hardCut(text, room);
}

QTextBlockFormat continuationFormat(const QTextBlockFormat& first, int paragraph, double rank) {
  QTextBlockFormat format = first;
  format.setTextIndent(0);
  format.setObjectIndex(-1);
  format.setProperty(kPieceParagraph, paragraph);
  format.setProperty(kPieceRank, rank);
  return format;
}

void insertTextInPieces(QTextCursor& cursor, const QString& text) {
  QTextDocument* document = cursor.document();
  if (document == nullptr) return;
  cursor.beginEditBlock();
  const int from = cursor.selectionStart();
  cursor.insertText(text);
  // Every block the text went into, the block it was put in first included
  // (the cursor, after the text, moves on as pieces are cut before it).
  for (QTextBlock block = document->findBlock(from); block.isValid() && block.position() <= cursor.position();
       block = block.next()) {
    if (block.length() - 1 > kPieceLength) splitBlock(*document, block);
  }
  cursor.endEditBlock();
}

QString plainTextBetween(const QTextDocument& document, int from, int to) {
  QString text;
  if (to <= from) return text;
  for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() < to;
       block = block.next()) {
    const int start = std::max(from, block.position());
    const int end = std::min(to, block.position() + block.length() - 1);
    if (block.position() > from && !continuesParagraph(block)) text += QLatin1Char('\n');
    if (end > start) text += block.text().mid(start - block.position(), end - start);
  }
  for (QChar& c : text) {
    if (c == QChar::Nbsp) c = QLatin1Char(' ');
    if (c == QChar::LineSeparator) c = QLatin1Char('\n');
  }
  return text;
}

}  // namespace quorix::client::body

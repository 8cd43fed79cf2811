// Long paragraphs of a note body, kept in the text document as pieces.
//
// A text layout lays out a paragraph whole, and its cost grows with the
// square of the paragraph's length (of an unbroken word even more so): one
// paragraph of a few megabytes, or one word of them, would hold the window
// for minutes. So no block of the document is longer than kPieceLength
// characters: a longer paragraph is held as a first block and continuation
// blocks ("pieces"), cut after a blank where the text has one and anywhere
// else where it has none. A piece is a layout block only: the paragraph's
// text and format are those of the whole, and the body's rich text and the
// text copied from it have no paragraph break between pieces.
//
// The blocks of one long paragraph carry the paragraph's mark (a number
// the document has given no other paragraph) and a rank that grows from
// piece to piece. A block continues the one before it when both carry the
// same mark and its rank is the greater. So editing keeps the text: a
// paragraph break typed inside a piece makes two blocks of equal rank
// (a real break), joining two pieces keeps one of their ranks (still in
// order with their neighbours), and text put between two pieces takes
// ranks between theirs.
#pragma once

#include <QString>
#include <QStringView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFormat>

namespace quorix::client::body {

// The longest block the body's own reading and pasting make.
inline constexpr qsizetype kPieceLength = 2048;

// Block format properties of the pieces of a long paragraph.
enum PieceProperty : int {
  kPieceParagraph = QTextFormat::UserProperty + 30,  // int: the paragraph's mark
  kPieceRank = QTextFormat::UserProperty + 31,       // double: the piece's rank
};

// Whether `block` is a piece that continues the block before it.
bool continuesParagraph(const QTextBlock& block);
// A mark no paragraph of the document carries yet.
int newPieceParagraph(QTextDocument& document);

// Where a piece ends in `text` when `room` characters of it fit: after the
// last blank within the room (blankCut, 0 when there is none), else at the
// room itself, never between the halves of a surrogate pair or before a
// combining mark (hardCut). Never more than room.
qsizetype blankCut(QStringView text, qsizetype room);
qsizetype hardCut(QStringView text, qsizetype room);
// blankCut, else hardCut.
qsizetype pieceCut(QStringView text, qsizetype room);

// The block format a continuation piece takes from its paragraph's first
// block: the same alignment and indents, with the following lines' start
// for its first line, no bullet, and the paragraph's mark and its rank.
QTextBlockFormat continuationFormat(const QTextBlockFormat& first, int paragraph, double rank);

// Inserts plain text at the cursor (with the cursor's character format) as
// typing it would, every line break a paragraph break, but with no block
// longer than kPieceLength: a longer line goes into pieces.
void insertTextInPieces(QTextCursor& cursor, const QString& text);

// The text between two positions of the document as plain text: a
// paragraph break ("\n") between paragraphs, none between pieces.
QString plainTextBetween(const QTextDocument& document, int from, int to);

}  // namespace quorix::client::body

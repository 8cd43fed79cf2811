// The reader's decoded text into the document: bytes decoded in the code
// page of their font, runs inserted in their character format (each format
// built once), paragraphs with their block formats and bullets, and long
// paragraphs held in pieces (body_pieces.h).
#include "Client/Quorix/notes/body/rtf_reader_state.h"

#include <QTextBlock>
#include <QTextList>
#include <algorithm>

#include "Client/Quorix/notes/body/body_objects.h"
#include "Client/Quorix/notes/body/body_pieces.h"
#include "Client/Quorix/notes/body/code_pages.h"

namespace quorix::client::body {

using reading::CharState, reading::ParaState, reading::FormatKey;

int RtfReader::currentCodePage() const {
  auto it = fonts_.find(stack_.back().chars.font);
  if (it != fonts_.end() && it->second.codePage != 0) return it->second.codePage;
  return documentCodePage_;
}

void RtfReader::appendBytes(QByteArrayView bytes) {
  if (bytes.isEmpty()) return;
  pendingBytes_.append(bytes.data(), bytes.size());
}

// The pending bytes and text keep their room from one run to the next.
void RtfReader::flushBytes() {
  if (pendingBytes_.isEmpty()) return;
  appendCodePage(pendingText_, pendingBytes_, currentCodePage());
  pendingBytes_.resize(0);
}

void RtfReader::appendText(const QString& text) {
  flushBytes();
  pendingText_ += text;
}

bool RtfReader::singleByteCodePage() const {
  const int page = currentCodePage();
  return page != 932 && page != 936 && page != 949 && page != 950;
}

void RtfReader::flushText() {
  flushBytes();
  flushDecodedText();
}

void RtfReader::flushDecodedText() {
  if (pendingText_.isEmpty()) return;
  if (!stack_.back().chars.hidden) {
    bodyStarted_ = true;
    const QTextCharFormat format = charFormat();
    QStringView tail(pendingText_);
    if (pendingParagraph_ > 0) {
      // Whole paragraphs, each short, go in with one insertion: their
      // blocks take the format of the block they start in.
      cursor_.insertText(pendingText_.first(pendingParagraph_), format);
      blockChars_ = 0;
      blockBlank_ = 0;
      tail = tail.sliced(pendingParagraph_);
    }
    insertPieces(tail, format);
  }
  pendingText_.resize(0);
  pendingParagraph_ = 0;
}

// A piece ends after the paragraph's last blank within kPieceLength of the
// piece's start, or at that length when there is none, however the text
// came in (in runs of several formats, in steps).
void RtfReader::insertPieces(QStringView text, const QTextCharFormat& format) {
  while (blockChars_ + text.size() > kPieceLength) {
    const qsizetype room = kPieceLength - blockChars_;
    if (const qsizetype blank = blankCut(text, room); blank > 0) {
      cursor_.insertText(text.first(blank).toString(), format);
      blockChars_ += blank;
      text = text.sliced(blank);
      startPiece(blockChars_);
      continue;
    }
    if (blockBlank_ > 0) {
      // The block's last blank ends the piece: what follows it goes on in
      // the next piece with the new text.
      startPiece(blockBlank_);
      continue;
    }
    // No blank: the piece ends at its length, moved back (into the block,
    // when it must) so that no pair or accent is parted from its character.
    const QString joined = cursor_.block().text() + text.first(std::min(room + 1, text.size())).toString();
    qsizetype cut = hardCut(joined, kPieceLength);
    if (cut == 0) cut = joined.at(0).isHighSurrogate() ? 2 : 1;
    if (cut > blockChars_) {
      cursor_.insertText(text.first(cut - blockChars_).toString(), format);
      text = text.sliced(cut - blockChars_);
      blockChars_ = cut;
    }
    startPiece(cut);
  }
  if (text.isEmpty()) return;
  cursor_.insertText(text.toString(), format);
  if (const qsizetype blank = blankCut(text, text.size()); blank > 0) blockBlank_ = blockChars_ + blank;
  blockChars_ += text.size();
}

// The current paragraph goes on in a new block from `at` characters of the
// last block on (the block's end, or its last blank).
void RtfReader::startPiece(qsizetype at) {
  if (pieceParagraph_ == 0) {
    // The paragraph's first block takes the paragraph's format now, while
    // it is the last block: changed later, it would be laid out again with
    // every block after it.
    pieceParagraph_ = newPieceParagraph(document_);
    pieceRank_ = 0;
    firstPiecePosition_ = cursor_.block().position();
    piecesPara_ = report_.richText ? para() : ParaState{};
    cursor_.setBlockFormat(firstPieceFormat(piecesPara_));
    if (piecesPara_.bullet) addToList(cursor_.block());
  }
  pieceRank_ += 1;
  const QTextBlockFormat first = report_.richText ? blockFormatOf(piecesPara_) : QTextBlockFormat();
  QTextCursor split(&document_);
  split.setPosition(cursor_.block().position() + static_cast<int>(at));
  split.insertBlock(continuationFormat(first, pieceParagraph_, pieceRank_));
  blockChars_ -= at;
  blockBlank_ = 0;
}

QTextBlockFormat RtfReader::firstPieceFormat(const ParaState& p) {
  QTextBlockFormat first = report_.richText ? blockFormatOf(p) : QTextBlockFormat();
  first.setProperty(kPieceParagraph, pieceParagraph_);
  first.setProperty(kPieceRank, 0.0);
  return first;
}

void RtfReader::paragraphMark() {
  flushBytes();
  // A short paragraph in the format its block already has, without a
  // bullet, ends in the pending text: many such paragraphs go into the
  // document with one insertion.
  const qsizetype length = (pendingParagraph_ == 0 ? blockChars_ : 0) + pendingText_.size() - pendingParagraph_;
  if (!chars().hidden && !para().bullet && pieceParagraph_ == 0 && blockPara_ == para() && length <= kPieceLength) {
    bodyStarted_ = true;
    pendingText_ += QChar::ParagraphSeparator;
    pendingParagraph_ = pendingText_.size();
    return;
  }
  flushText();
  endParagraph();
}

QColor RtfReader::colour(int index) const {
  if (index <= 0 || index >= static_cast<int>(colours_.size())) return {};
  return colours_[static_cast<std::size_t>(index)];
}

// A body has few distinct formats and many runs: each format is built once.
QTextCharFormat RtfReader::charFormat() const {
  const CharState& c = stack_.back().chars;
  const FormatKey key{c.font, c.halfPoints, c.colour, c.background,
                      (c.bold ? 1u : 0u) | (c.italic ? 2u : 0u) | (c.underline ? 4u : 0u) | (c.strike ? 8u : 0u),
                      c.linkTarget};
  auto cached = formats_.constFind(key);
  if (cached != formats_.constEnd()) return *cached;
  QTextCharFormat format;
  auto font = fonts_.find(c.font);
  format.setFontFamilies({font != fonts_.end() && !font->second.family.isEmpty() ? font->second.family
                                                                                 : QStringLiteral("Times New Roman")});
  format.setFontPointSize(c.halfPoints / 2.0);
  format.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
  format.setFontItalic(c.italic);
  format.setFontUnderline(c.underline);
  format.setFontStrikeOut(c.strike);
  const QColor fore = colour(c.colour);
  format.setForeground(fore.isValid() ? fore : QColor(Qt::black));
  const QColor back = colour(c.background);
  if (back.isValid()) format.setBackground(back);
  if (!c.linkTarget.isEmpty()) {
    format.setAnchor(true);
    format.setAnchorHref(c.linkTarget);
  }
  formats_.insert(key, format);
  return format;
}

// Paragraphs in a row mostly share their format: it is built once.
const QTextBlockFormat& RtfReader::blockFormatOf(const ParaState& p) {
  if (formatPara_ == p) return format_;
  QTextBlockFormat block;
  block.setAlignment(p.alignment);
  // The first line starts at \li + \fi; the others are offset by -\fi.
  block.setProperty(kStartIndent, p.startIndent + p.firstIndent);
  block.setProperty(kFirstOffset, -p.firstIndent);
  block.setLeftMargin(p.startIndent / kTwipsPerPixel);
  block.setTextIndent(p.bullet ? 0 : p.firstIndent / kTwipsPerPixel);
  formatPara_ = p;
  format_ = block;
  return format_;
}

// The paragraph takes the paragraph state it ends with: its first block the
// whole format, its pieces (if any) the format that continues it.
void RtfReader::finishParagraphFormat() {
  const ParaState p = para();
  if (pieceParagraph_ == 0) {
    if (blockPara_ != p || p.bullet) cursor_.setBlockFormat(blockFormatOf(p));
    if (p.bullet) addToList(cursor_.block());
    blockPara_ = p;
    return;
  }
  // The pieces have the paragraph's format unless it changed after the
  // paragraph was split (rarely: a format word at the paragraph's end).
  if (piecesPara_ != p) {
    const QTextBlock firstBlock = document_.findBlock(firstPiecePosition_);
    if (QTextList* list = firstBlock.textList()) list->remove(firstBlock);
    const QTextBlockFormat first = firstPieceFormat(p);
    QTextCursor(firstBlock).setBlockFormat(first);
    double rank = 0;
    for (QTextBlock piece = firstBlock.next(); piece.isValid(); piece = piece.next()) {
      QTextCursor(piece).setBlockFormat(continuationFormat(first, pieceParagraph_, rank += 1));
    }
    if (p.bullet) addToList(firstBlock);
  }
  // A bullet paragraph right after it continues the same list.
  if (p.bullet) lastListBlock_ = cursor_.block().blockNumber();
  pieceParagraph_ = 0;
}

void RtfReader::addToList(const QTextBlock& block) {
  const int blockNumber = block.blockNumber();
  if (lastList_ != nullptr && lastListBlock_ == blockNumber - 1) {
    lastList_->add(block);
  } else {
    QTextListFormat list;
    list.setStyle(QTextListFormat::ListDisc);
    list.setIndent(0);
    lastList_ = QTextCursor(block).createList(list);
  }
  lastListBlock_ = blockNumber;
}

void RtfReader::endParagraph() {
  bodyStarted_ = true;
  finishParagraphFormat();
  // The next paragraph starts in the format this one ended with.
  cursor_.insertBlock(blockFormatOf(para()), charFormat());
  blockPara_ = para();
  blockChars_ = 0;
  blockBlank_ = 0;
}

}  // namespace quorix::client::body

// The reader's steps: each reads on through a bounded part of the input,
// token by token, and hands what it read to the document in one edit; the
// start and the end of a reading, and bytes that are not rich text.
#include "Client/Quorix/notes/body/rtf_reader_state.h"

#include <QTextBlock>
#include <QTextDocumentFragment>
#include <limits>

#include "Client/Quorix/notes/body/body_layout.h"
#include "Client/Quorix/notes/body/body_objects.h"
#include "Client/Quorix/notes/body/body_pieces.h"
#include "Client/Quorix/notes/body/code_pages.h"

namespace quorix::client::body {

using reading::kMaxDepth, reading::Group, reading::isReadWhole;

bool RtfReader::step(qsizetype budget) {
  if (done_) return true;
  if (!started_) {
    begin();
  } else {
    cursor_.beginEditBlock();
  }
  if (report_.richText) {
    readRichText(budget);
  } else {
    readPlainText(budget);
  }
  if (done_) finish();
  const bool first = !started_;
  started_ = true;
  cursor_.endEditBlock();
  if (first) {
    registerBodyObjects(document_);
    // Given its page again, the document is laid out from its start a step
    // at a time: what a view shows first at once, the rest in the steps
    // that follow from the event loop.
    document_.setPageSize(page_);
  }
  if (done_) document_.setUndoRedoEnabled(undo_);
  return done_;
}

void RtfReader::begin() {
  // Undo and redo start afresh with the new content, which is not itself an
  // edit the user can undo; they stay off while the body is read.
  undo_ = document_.isUndoRedoEnabled();
  document_.setUndoRedoEnabled(false);
  // Without a page size the document is not laid out while the first step
  // fills it.
  page_ = document_.pageSize();
  document_.setPageSize(QSizeF(0, 0));
  document_.clear();
  setDefaultBodyFormat(document_);
  cursor_ = QTextCursor(&document_);
  // One edit a step, so that the views hear of the new content once a step.
  cursor_.beginEditBlock();
  report_.richText = input_.startsWith("{\\rtf");
  if (report_.richText) stack_.push_back(Group{});
}

void RtfReader::readPlainText(qsizetype budget) {
  // Bytes that are not rich text are text in code page 1252, a line a
  // paragraph.
  const qsizetype from = scanner_.position();
  qsizetype to = from + std::min(input_.size() - from, std::max<qsizetype>(budget, 1));
  // A CR LF pair is one line break, whichever step it falls in.
  if (to < input_.size() && input_.at(to - 1) == '\r' && input_.at(to) == '\n') ++to;
  QString text = decodeCodePage(input_.sliced(from, to - from), kDefaultCodePage);
  text.replace(QStringLiteral("\r\n"), QString(QChar::ParagraphSeparator));
  for (QChar& c : text) {
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) c = QChar::ParagraphSeparator;
  }
  qsizetype start = 0;
  for (qsizetype at = text.indexOf(QChar::ParagraphSeparator); at >= 0;
       at = text.indexOf(QChar::ParagraphSeparator, start)) {
    insertPieces(QStringView(text).sliced(start, at - start), QTextCharFormat());
    cursor_.insertBlock(QTextBlockFormat());
    blockChars_ = 0;
    blockBlank_ = 0;
    pieceParagraph_ = 0;
    start = at + 1;
  }
  insertPieces(QStringView(text).sliced(start), QTextCharFormat());
  scanner_.setPosition(to);
  if (to >= input_.size()) done_ = true;
}

void RtfReader::readRichText(qsizetype budget) {
  const qsizetype stepStart = scanner_.position();
  for (;;) {
    const qsizetype used = scanner_.position() - stepStart;
    if (used >= budget) break;
    // A run of text longer than what is left of the step is taken in
    // parts: the rest of it is the next step's.
    const RtfToken t = scanner_.next(budget - used);
    if (t.kind == RtfToken::End) {
      done_ = true;
      break;
    }
    switch (t.kind) {
      case RtfToken::GroupOpen: {
        if (firstGroup_) {
          firstGroup_ = false;
          break;
        }
        const QByteArrayView rest = QByteArrayView(input_).sliced(t.start);
        bool starred = false;
        const QByteArrayView word = firstWordOfGroup(rest, &starred);
        if (isReadWhole(word, starred)) {
          // Tables, pictures, objects, field instructions and kept groups
          // are taken here, and the scanner goes on after them.
          const qsizetype end = RtfScanner::groupEnd(input_, t.start);
          readWholeGroup(rest.first(end - t.start), word, starred);
          scanner_.setPosition(end);
          break;
        }
        // An ordinary group: its formatting ends with it.
        flushText();
        if (static_cast<int>(stack_.size()) < kMaxDepth) {
          stack_.push_back(stack_.back());
          stack_.back().fieldGroup = isWord(word, "field");
        } else {
          ++unpushed_;
        }
        break;
      }
      case RtfToken::GroupClose:
        flushText();
        unicodeSkip_ = 0;
        if (unpushed_ > 0) {
          --unpushed_;
        } else if (stack_.size() > 1) {
          stack_.pop_back();
        }
        break;
      case RtfToken::ControlWord: control(t); break;
      case RtfToken::ControlSymbol: symbol(t.symbol); break;
      case RtfToken::HexByte:
        if (unicodeSkip_ > 0) {
          --unicodeSkip_;
        } else {
          const char b = static_cast<char>(t.byte);
          appendBytes(QByteArrayView(&b, 1));
        }
        break;
      case RtfToken::Text: {
        QByteArrayView text = t.word;
        while (unicodeSkip_ > 0 && !text.isEmpty()) {
          text = text.sliced(1);
          --unicodeSkip_;
        }
        appendBytes(text);
        break;
      }
      case RtfToken::Binary:
      case RtfToken::End: break;
    }
  }
  if (done_) return;
  // What the step read shows; bytes of a code page of two-byte characters
  // wait for the rest of their character.
  if (singleByteCodePage()) {
    flushText();
  } else {
    flushDecodedText();
  }
}

void RtfReader::finish() {
  flushText();
  if (!report_.richText) return;
  finishParagraphFormat();
  // A last paragraph mark ends the last paragraph; it makes no empty one.
  if (document_.blockCount() > 1 && document_.lastBlock().length() <= 1) {
    QTextCursor last(document_.lastBlock());
    last.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
    if (last.selectedText() == QString(QChar::ParagraphSeparator)) last.removeSelectedText();
  }
  if (!preamble_.isEmpty()) {
    QTextFrameFormat root = document_.rootFrame()->frameFormat();
    root.setProperty(kPreamble, QVariant::fromValue(preamble_));
    document_.rootFrame()->setFrameFormat(root);
  }
}

void setDefaultBodyFormat(QTextDocument& document) {
  QFont font(QStringLiteral("Times New Roman"));
  font.setPointSizeF(10);
  document.setDefaultFont(font);
}

RtfReading::RtfReading(const QByteArray& rtf, QTextDocument& document)
    : reader_(std::make_unique<RtfReader>(rtf, document)) {}

RtfReading::RtfReading(std::vector<std::uint8_t> rtf, QTextDocument& document)
    : bytes_(std::move(rtf)),
      reader_(std::make_unique<RtfReader>(
          QByteArray::fromRawData(reinterpret_cast<const char*>(bytes_.data()), static_cast<qsizetype>(bytes_.size())),
          document)) {}

RtfReading::~RtfReading() = default;

bool RtfReading::step(qsizetype budget) { return reader_->step(budget); }

bool RtfReading::done() const { return reader_->done(); }

const RtfReadReport& RtfReading::report() const { return reader_->report(); }

RtfReadReport readRtf(const QByteArray& rtf, QTextDocument& document) {
  RtfReading reading(rtf, document);
  while (!reading.step(std::numeric_limits<qsizetype>::max())) {
  }
  return reading.report();
}

}  // namespace quorix::client::body

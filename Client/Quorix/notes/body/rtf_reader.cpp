#include "Client/Quorix/notes/body/rtf_reader.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QHash>
#include <QTextList>
#include <QUrl>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "Client/Quorix/notes/body/body_layout.h"
#include "Client/Quorix/notes/body/body_objects.h"
#include "Client/Quorix/notes/body/body_pieces.h"
#include "Client/Quorix/notes/body/code_pages.h"
#include "Client/Quorix/notes/body/rtf_destinations.h"
#include "Client/Quorix/notes/body/rtf_scan.h"

namespace quorix::client::body {

namespace {

// Groups nested deeper than this are read as part of their parent.
constexpr int kMaxDepth = 512;
// Twips per pixel on the 96-dot screens the notes were made for.
constexpr double kTwipsPerPixel = 15.0;
// A picture's goal size above this (22 inches) is not believed.
constexpr int kMaxGoalTwips = 31680;

struct CharState {
  int font = -1;
  int halfPoints = 24;
  bool bold = false, italic = false, underline = false, strike = false, hidden = false;
  int colour = 0;
  int background = 0;
  int skipAfterUnicode = 1;
  QString linkTarget;
};

struct ParaState {
  Qt::Alignment alignment = Qt::AlignLeft;
  int startIndent = 0;  // \li, twips
  int firstIndent = 0;  // \fi, twips
  bool bullet = false;
  bool operator==(const ParaState&) const = default;
};

// What decides a run's character format, as a key of the built formats.
struct FormatKey {
  int font = 0, halfPoints = 0, colour = 0, background = 0;
  unsigned styles = 0;
  QString link;
  bool operator==(const FormatKey&) const = default;
};
size_t qHash(const FormatKey& k, size_t seed = 0) {
  return qHashMulti(seed, k.font, k.halfPoints, k.colour, k.background, k.styles, k.link);
}

struct Group {
  CharState chars;
  ParaState para;
  bool fieldGroup = false;  // a \field group: its \fldinst names the link
};

bool is(QByteArrayView word, const char* name) { return word == QByteArrayView(name); }

// Header groups that are never shown; kept for writing back.
bool isHeaderGroup(QByteArrayView word) {
  for (const char* name : {"stylesheet", "info", "listtable", "listoverridetable", "revtbl", "rsidtbl",
                           "generator", "themedata", "colorschememapping", "latentstyles", "datastore",
                           "xmlnstbl", "pgdsctbl", "mmathPr", "defchp", "defpap", "filetbl"}) {
    if (word == QByteArrayView(name)) return true;
  }
  return false;
}

// Groups read whole, as one piece, rather than token by token. Only these
// have their end looked up: an ordinary group is read as it comes, so the
// reading stays one pass over the input however deep the groups nest.
bool isReadWhole(QByteArrayView word, bool starred) {
  return is(word, "fonttbl") || is(word, "colortbl") || is(word, "pntext") || is(word, "listtext") ||
         is(word, "pn") || is(word, "pict") || is(word, "shppict") || is(word, "object") || is(word, "fldinst") ||
         starred || isHeaderGroup(word) || is(word, "nonshppict");
}

}  // namespace

// The reader of one body, in steps (see RtfReading).
class RtfReader {
 public:
  RtfReader(QByteArray input, QTextDocument& document)
      : input_(std::move(input)), document_(document), cursor_(&document), scanner_(input_) {}
  // A reading left before its end gives the document its undo back.
  ~RtfReader() {
    if (started_ && !done_) document_.setUndoRedoEnabled(undo_);
  }
  RtfReader(const RtfReader&) = delete;
  RtfReader& operator=(const RtfReader&) = delete;

  bool step(qsizetype budget);
  bool done() const { return done_; }
  const RtfReadReport& report() const { return report_; }

 private:
  void begin();
  void finish();
  void readRichText(qsizetype budget);
  void readPlainText(qsizetype budget);
  void control(const RtfToken& t);
  void symbol(char s);
  void appendText(const QString& text);
  void appendBytes(QByteArrayView bytes);
  void flushBytes();
  void flushText();
  void flushDecodedText();
  void insertPieces(QStringView text, const QTextCharFormat& format);
  void startPiece(qsizetype at);
  QTextBlockFormat firstPieceFormat(const ParaState& para);
  void paragraphMark();
  void endParagraph();
  void finishParagraphFormat();
  const QTextBlockFormat& blockFormatOf(const ParaState& para);
  void addToList(const QTextBlock& block);
  QTextCharFormat charFormat() const;
  QColor colour(int index) const;
  void readWholeGroup(QByteArrayView group, QByteArrayView word, bool starred);
  void readPicture(QByteArrayView group, QByteArrayView raw);
  void readObject(QByteArrayView group);
  void keepGroup(QByteArrayView group);
  void insertObject(int type, const QByteArray& raw, const QString& name = {}, const QByteArray& data = {});
  int currentCodePage() const;
  bool singleByteCodePage() const;
  CharState& chars() { return stack_.back().chars; }
  ParaState& para() { return stack_.back().para; }
  void resetChars();

  const QByteArray input_;
  QTextDocument& document_;
  QTextCursor cursor_;
  RtfScanner scanner_;
  bool started_ = false;
  bool done_ = false;
  bool undo_ = false;
  QSizeF page_;
  bool firstGroup_ = true;
  std::vector<Group> stack_;
  int unpushed_ = 0;  // groups opened beyond kMaxDepth
  std::map<int, RtfFont> fonts_;
  std::vector<QColor> colours_;
  int defaultFont_ = 0;
  int documentCodePage_ = kDefaultCodePage;
  int unicodeSkip_ = 0;  // fallback characters still to skip after \u
  QByteArray pendingBytes_;
  // Text not yet in the document, in one character format: whole short
  // paragraphs that end in a paragraph separator, then the current
  // paragraph's text from pendingParagraph_ on.
  QString pendingText_;
  qsizetype pendingParagraph_ = 0;
  // The document's last block: its characters, how many of them come up to
  // its last blank (0 without one), the paragraph format it was given (none
  // yet for the first block).
  qsizetype blockChars_ = 0;
  qsizetype blockBlank_ = 0;
  std::optional<ParaState> blockPara_;
  // The current paragraph's pieces: its mark (0 while it has one block),
  // the last piece's rank, its first block and the format its pieces took.
  int pieceParagraph_ = 0;
  double pieceRank_ = 0;
  int firstPiecePosition_ = 0;
  ParaState piecesPara_;
  // The block format of the last paragraph state asked for.
  std::optional<ParaState> formatPara_;
  QTextBlockFormat format_;
  bool bodyStarted_ = false;
  QByteArrayList preamble_;
  QTextList* lastList_ = nullptr;
  int lastListBlock_ = -1;
  int pictureCount_ = 0;
  RtfReadReport report_;
  // The formats built so far; the font and colour tables they come from
  // are read before the text that uses them.
  mutable QHash<FormatKey, QTextCharFormat> formats_;
};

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
          stack_.back().fieldGroup = is(word, "field");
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

void RtfReader::readWholeGroup(QByteArrayView group, QByteArrayView word, bool starred) {
  if (is(word, "fonttbl")) {
    // Text before the tables keeps the fonts and colours it came with.
    flushText();
    readFontTable(group, documentCodePage_, fonts_);
    formats_.clear();
  } else if (is(word, "colortbl")) {
    flushText();
    colours_ = readColourTable(group);
    formats_.clear();
  } else if (is(word, "pntext") || is(word, "listtext") || is(word, "pn")) {
    // The bullet as another program drew it; the paragraph's own bullet
    // mark draws it here.
    if (is(word, "pn") || is(word, "pntext")) para().bullet = true;
  } else if (is(word, "pict")) {
    readPicture(group, group);
  } else if (is(word, "shppict")) {
    const QByteArrayView inner = group.sliced(1);
    const qsizetype at = inner.indexOf(QByteArrayView("{\\pict"));
    if (at >= 0) {
      const qsizetype pictEnd = RtfScanner::groupEnd(inner, at);
      readPicture(inner.sliced(at, pictEnd - at), group);
    } else {
      keepGroup(group);
    }
  } else if (is(word, "object")) {
    readObject(group);
  } else if (is(word, "fldinst")) {
    // The instruction of a field names its link; one outside a field is
    // skipped.
    if (!stack_.back().fieldGroup) return;
    flushText();
    if (const std::optional<QString> target = readHyperlinkTarget(group, currentCodePage())) {
      chars().linkTarget = *target;
    }
  } else if (starred || isHeaderGroup(word) || is(word, "nonshppict")) {
    keepGroup(group);
  }
}

void RtfReader::resetChars() {
  const int skip = chars().skipAfterUnicode;
  const QString link = chars().linkTarget;
  chars() = CharState{};
  chars().font = defaultFont_;
  chars().skipAfterUnicode = skip;
  chars().linkTarget = link;
}

void RtfReader::control(const RtfToken& t) {
  const QByteArrayView w = t.word;
  const int p = t.parameter;
  const bool on = !t.hasParameter || p != 0;
  if (unicodeSkip_ > 0 && !is(w, "u")) {
    --unicodeSkip_;
    return;
  }
  if (is(w, "par") || is(w, "sect") || is(w, "page")) {
    paragraphMark();
  } else if (is(w, "line")) {
    appendText(QString(QChar::LineSeparator));
  } else if (is(w, "tab")) {
    appendText(QStringLiteral("\t"));
  } else if (is(w, "u") && t.hasParameter) {
    const char16_t c = static_cast<char16_t>(p < 0 ? p + 65536 : p);
    appendText(QString(QChar(c)));
    unicodeSkip_ = chars().skipAfterUnicode;
  } else if (is(w, "uc")) {
    chars().skipAfterUnicode = std::max(0, std::min(p, 8));
  } else if (is(w, "ansicpg") && t.hasParameter) {
    flushText();
    documentCodePage_ = p;
  } else if (is(w, "deff")) {
    flushText();
    defaultFont_ = p;
    chars().font = p;
  } else if (is(w, "plain")) {
    flushText();
    resetChars();
  } else if (is(w, "pard")) {
    flushText();
    para() = ParaState{};
  } else if (is(w, "f")) {
    flushText();
    chars().font = p;
  } else if (is(w, "fs") && t.hasParameter) {
    flushText();
    chars().halfPoints = std::max(2, std::min(p, 3276));
  } else if (is(w, "b")) {
    flushText();
    chars().bold = on;
  } else if (is(w, "i")) {
    flushText();
    chars().italic = on;
  } else if (is(w, "ul") || is(w, "uld") || is(w, "uldb") || is(w, "ulw") || is(w, "uldash")) {
    flushText();
    chars().underline = on;
  } else if (is(w, "ulnone")) {
    flushText();
    chars().underline = false;
  } else if (is(w, "strike")) {
    flushText();
    chars().strike = on;
  } else if (is(w, "v")) {
    flushText();
    chars().hidden = on;
  } else if (is(w, "cf")) {
    flushText();
    chars().colour = p;
  } else if (is(w, "highlight") || is(w, "cb")) {
    flushText();
    chars().background = p;
  } else if (is(w, "ql")) {
    para().alignment = Qt::AlignLeft;
  } else if (is(w, "qc")) {
    para().alignment = Qt::AlignHCenter;
  } else if (is(w, "qr")) {
    para().alignment = Qt::AlignRight;
  } else if (is(w, "qj")) {
    para().alignment = Qt::AlignJustify;
  } else if (is(w, "li")) {
    para().startIndent = std::max(0, std::min(p, kMaxIndentTwips));
  } else if (is(w, "fi")) {
    para().firstIndent = std::max(-kMaxIndentTwips, std::min(p, kMaxIndentTwips));
  } else if (is(w, "ls")) {
    para().bullet = p > 0;
  } else if (is(w, "emdash")) {
    appendText(QString(QChar(0x2014)));
  } else if (is(w, "endash")) {
    appendText(QString(QChar(0x2013)));
  } else if (is(w, "bullet")) {
    appendText(QString(QChar(0x2022)));
  } else if (is(w, "lquote")) {
    appendText(QString(QChar(0x2018)));
  } else if (is(w, "rquote")) {
    appendText(QString(QChar(0x2019)));
  } else if (is(w, "ldblquote")) {
    appendText(QString(QChar(0x201C)));
  } else if (is(w, "rdblquote")) {
    appendText(QString(QChar(0x201D)));
  }
}

void RtfReader::symbol(char s) {
  if (unicodeSkip_ > 0) {
    --unicodeSkip_;
    return;
  }
  switch (s) {
    case '\\':
    case '{':
    case '}': appendBytes(QByteArrayView(&s, 1)); break;
    case '~': appendText(QString(QChar(0x00A0))); break;
    case '_': appendText(QString(QChar(0x2011))); break;
    case '-': break;  // an optional hyphen
    case '\t': appendText(QStringLiteral("\t")); break;
    default: break;
  }
}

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

void RtfReader::readPicture(QByteArrayView group, QByteArrayView raw) {
  PictureData picture;
  int goalWidth = 0, goalHeight = 0, scaleX = 100, scaleY = 100;
  picture.bytes = groupData(group, [&](const RtfToken& t) {
    const int p = t.parameter;
    if (is(t.word, "pngblip")) picture.kind = PictureKind::png;
    if (is(t.word, "jpegblip")) picture.kind = PictureKind::jpeg;
    if (is(t.word, "dibitmap")) picture.kind = PictureKind::dib;
    if (is(t.word, "wbitmap")) picture.kind = PictureKind::deviceBitmap;
    if (is(t.word, "wmetafile")) picture.kind = PictureKind::windowsMetafile;
    if (is(t.word, "emfblip")) picture.kind = PictureKind::enhancedMetafile;
    if (is(t.word, "picw")) picture.width = p;
    if (is(t.word, "pich")) picture.height = p;
    if (is(t.word, "wbmwidthbytes")) picture.widthBytes = p;
    if (is(t.word, "wbmbitspixel")) picture.bitsPerPixel = p;
    if (is(t.word, "picwgoal")) goalWidth = p;
    if (is(t.word, "pichgoal")) goalHeight = p;
    if (is(t.word, "picscalex")) scaleX = p;
    if (is(t.word, "picscaley")) scaleY = p;
  });
  const QImage image = decodePicture(picture);
  const QByteArray rawBytes(raw.data(), raw.size());
  if (image.isNull()) {
    keepGroup(raw);
    return;
  }
  flushText();
  bodyStarted_ = true;
  const QString name = QStringLiteral("qx-picture:%1").arg(++pictureCount_);
  document_.addResource(QTextDocument::ImageResource, QUrl(name), image);
  QTextImageFormat format;
  format.setName(name);
  // The size the picture is shown at: its goal size scaled, else its own.
  const auto shown = [](int goal, int scale, int pixels) {
    if (goal <= 0 || goal > kMaxGoalTwips) return double(pixels);
    return goal * std::max(1, std::min(scale, 1000)) / 100.0 / kTwipsPerPixel;
  };
  format.setWidth(shown(goalWidth, scaleX, image.width()));
  format.setHeight(shown(goalHeight, scaleY, image.height()));
  format.setProperty(kRawGroup, rawBytes);
  if (blockChars_ >= kPieceLength) startPiece(blockBlank_ > 0 ? blockBlank_ : blockChars_);
  cursor_.insertImage(format);
  ++blockChars_;
  ++report_.pictures;
}

void RtfReader::readObject(QByteArrayView group) {
  QByteArray className;
  QByteArray objectData;
  // The object's own class and data sit in two starred groups.
  RtfScanner scanner(group);
  int depth = 0;
  for (RtfToken t = scanner.next(); t.kind != RtfToken::End; t = scanner.next()) {
    if (t.kind == RtfToken::GroupOpen) {
      ++depth;
      if (depth == 2) {
        const qsizetype end = RtfScanner::groupEnd(group, t.start);
        const QByteArrayView inner = group.sliced(t.start, end - t.start);
        const QByteArrayView word = firstWordOfGroup(inner);
        if (is(word, "objclass")) {
          RtfScanner names(inner);
          for (RtfToken n = names.next(); n.kind != RtfToken::End; n = names.next()) {
            if (n.kind == RtfToken::Text) className.append(n.word.data(), n.word.size());
          }
        } else if (is(word, "objdata")) {
          objectData = groupData(inner, [](const RtfToken&) {});
        }
        scanner.setPosition(end);
        --depth;
      }
      continue;
    }
    if (t.kind == RtfToken::GroupClose && --depth <= 0) break;
  }
  const QByteArray raw(group.data(), group.size());
  if (className.trimmed() == "Package") {
    if (const std::optional<PackagedFile> file = decodePackage(objectData)) {
      insertObject(kAttachmentObject, raw, file->name, file->data);
      ++report_.attachments;
      return;
    }
  }
  keepGroup(group);
}

void RtfReader::keepGroup(QByteArrayView group) {
  flushText();
  ++report_.keptGroups;
  const QByteArray raw(group.data(), group.size());
  if (!bodyStarted_) {
    preamble_.append(raw);
    return;
  }
  insertObject(kKeptGroupObject, raw);
}

void RtfReader::insertObject(int type, const QByteArray& raw, const QString& name, const QByteArray& data) {
  flushText();
  bodyStarted_ = true;
  QTextCharFormat format = charFormat();
  format.setObjectType(type);
  format.setProperty(kRawGroup, raw);
  if (!name.isEmpty()) format.setProperty(kFileName, name);
  if (type == kAttachmentObject) format.setProperty(kFileData, data);
  if (blockChars_ >= kPieceLength) startPiece(blockBlank_ > 0 ? blockBlank_ : blockChars_);
  cursor_.insertText(QString(QChar::ObjectReplacementCharacter), format);
  ++blockChars_;
}

void setDefaultBodyFormat(QTextDocument& document) {
  QFont font(QStringLiteral("Times New Roman"));
  font.setPointSizeF(10);
  document.setDefaultFont(font);
}

RtfReading::RtfReading(const QByteArray& rtf, QTextDocument& document)
    : reader_(std::make_unique<RtfReader>(rtf, document)) {}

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

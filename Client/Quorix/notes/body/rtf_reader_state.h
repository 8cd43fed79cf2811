// The reader of one note body (rtf_reader.h) and the state it keeps while
// it reads, shared by its parts, each in a file of its own:
//   rtf_reader.cpp         the steps: the tokens read in turn, plain text,
//                          the start and the end of a reading
//   rtf_control_words.cpp  the control words and symbols: character and
//                          paragraph formats, special characters
//   rtf_groups.cpp         the groups read whole: tables, pictures,
//                          embedded objects, field instructions and the
//                          groups kept byte for byte
//   rtf_decoded_text.cpp   the decoded text into the document: runs in
//                          their formats, paragraphs and their pieces,
//                          bullets
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <map>
#include <optional>
#include <vector>

#include "Client/Quorix/notes/body/code_pages.h"
#include "Client/Quorix/notes/body/rtf_destinations.h"
#include "Client/Quorix/notes/body/rtf_reader.h"
#include "Client/Quorix/notes/body/rtf_scan.h"

namespace quorix::client::body {

namespace reading {

// Groups nested deeper than this are read as part of their parent.
inline constexpr int kMaxDepth = 512;
// A picture's goal size above this (22 inches) is not believed.
inline constexpr int kMaxGoalTwips = 31680;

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
inline size_t qHash(const FormatKey& k, size_t seed = 0) {
  return qHashMulti(seed, k.font, k.halfPoints, k.colour, k.background, k.styles, k.link);
}

struct Group {
  CharState chars;
  ParaState para;
  bool fieldGroup = false;  // a \field group: its \fldinst names the link
};

// Whether a group that starts with this word (after "{" and an optional
// "\*": starred) is read whole, as one piece, rather than token by token.
bool isReadWhole(QByteArrayView word, bool starred);

}  // namespace reading

// The reader of one body, in steps (see RtfReading).
class RtfReader {
  using CharState = reading::CharState;
  using ParaState = reading::ParaState;
  using FormatKey = reading::FormatKey;
  using Group = reading::Group;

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

}  // namespace quorix::client::body

// The reader's control words and symbols: the character and paragraph
// formats they set on the current group, and the characters they stand for.
#include "Client/Quorix/notes/body/rtf_reader_state.h"

#include <algorithm>

#include "Client/Quorix/notes/body/body_objects.h"

namespace quorix::client::body {

using reading::CharState, reading::ParaState;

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
  if (unicodeSkip_ > 0 && !isWord(w, "u")) {
    --unicodeSkip_;
    return;
  }
  if (isWord(w, "par") || isWord(w, "sect") || isWord(w, "page")) {
    paragraphMark();
  } else if (isWord(w, "line")) {
    appendText(QString(QChar::LineSeparator));
  } else if (isWord(w, "tab")) {
    appendText(QStringLiteral("\t"));
  } else if (isWord(w, "u") && t.hasParameter) {
    const char16_t c = static_cast<char16_t>(p < 0 ? p + 65536 : p);
    appendText(QString(QChar(c)));
    unicodeSkip_ = chars().skipAfterUnicode;
  } else if (isWord(w, "uc")) {
    chars().skipAfterUnicode = std::max(0, std::min(p, 8));
  } else if (isWord(w, "ansicpg") && t.hasParameter) {
    flushText();
    documentCodePage_ = p;
  } else if (isWord(w, "deff")) {
    flushText();
    defaultFont_ = p;
    chars().font = p;
  } else if (isWord(w, "plain")) {
    flushText();
    resetChars();
  } else if (isWord(w, "pard")) {
    flushText();
    para() = ParaState{};
  } else if (isWord(w, "f")) {
    flushText();
    chars().font = p;
  } else if (isWord(w, "fs") && t.hasParameter) {
    flushText();
    chars().halfPoints = std::max(2, std::min(p, 3276));
  } else if (isWord(w, "b")) {
    flushText();
    chars().bold = on;
  } else if (isWord(w, "i")) {
    flushText();
    chars().italic = on;
  } else if (isWord(w, "ul") || isWord(w, "uld") || isWord(w, "uldb") || isWord(w, "ulw") || isWord(w, "uldash")) {
    flushText();
    chars().underline = on;
  } else if (isWord(w, "ulnone")) {
    flushText();
    chars().underline = false;
  } else if (isWord(w, "strike")) {
    flushText();
    chars().strike = on;
  } else if (isWord(w, "v")) {
    flushText();
    chars().hidden = on;
  } else if (isWord(w, "cf")) {
    flushText();
    chars().colour = p;
  } else if (isWord(w, "highlight") || isWord(w, "cb")) {
    flushText();
    chars().background = p;
  } else if (isWord(w, "ql")) {
    para().alignment = Qt::AlignLeft;
  } else if (isWord(w, "qc")) {
    para().alignment = Qt::AlignHCenter;
  } else if (isWord(w, "qr")) {
    para().alignment = Qt::AlignRight;
  } else if (isWord(w, "qj")) {
    para().alignment = Qt::AlignJustify;
  } else if (isWord(w, "li")) {
    para().startIndent = std::max(0, std::min(p, kMaxIndentTwips));
  } else if (isWord(w, "fi")) {
    para().firstIndent = std::max(-kMaxIndentTwips, std::min(p, kMaxIndentTwips));
  } else if (isWord(w, "ls")) {
    para().bullet = p > 0;
  } else if (isWord(w, "emdash")) {
    appendText(QString(QChar(0x2014)));
  } else if (isWord(w, "endash")) {
    appendText(QString(QChar(0x2013)));
  } else if (isWord(w, "bullet")) {
    appendText(QString(QChar(0x2022)));
  } else if (isWord(w, "lquote")) {
    appendText(QString(QChar(0x2018)));
  } else if (isWord(w, "rquote")) {
    appendText(QString(QChar(0x2019)));
  } else if (isWord(w, "ldblquote")) {
    appendText(QString(QChar(0x201C)));
  } else if (isWord(w, "rdblquote")) {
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

}  // namespace quorix::client::body

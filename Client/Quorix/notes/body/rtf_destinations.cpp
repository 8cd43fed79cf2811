#include "Client/Quorix/notes/body/rtf_destinations.h"

#include <algorithm>

#include "Client/Quorix/notes/body/code_pages.h"
#include "Client/Quorix/notes/body/rtf_scan.h"

namespace quorix::client::body {

namespace {

bool isBlank(char16_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Text read from the tokens of a name or an instruction, each character
// marked as written plainly or through an escape, so that a delimiter or a
// blank written as an escape stays part of the text. Bytes are decoded in
// the code page in runs (a character of a multi-byte code page may take
// two escapes).
class MarkedText {
 public:
  explicit MarkedText(int codePage) : codePage_(codePage) {}

  void setCodePage(int codePage) {
    flush();
    codePage_ = codePage;
  }

  void raw(QByteArrayView bytes) {
    const qsizetype skipped = std::min<qsizetype>(skip_, bytes.size());
    skip_ -= static_cast<int>(skipped);
    addBytes(bytes.sliced(skipped), false);
  }

  // Takes a token of text or of an escape; false for any other token.
  bool take(const RtfToken& t) {
    switch (t.kind) {
      case RtfToken::Text: raw(t.word); return true;
      case RtfToken::HexByte:
        if (!skipped()) {
          const char b = static_cast<char>(t.byte);
          addBytes(QByteArrayView(&b, 1), true);
        }
        return true;
      case RtfToken::ControlSymbol:
        if (t.symbol == '\\' || t.symbol == '{' || t.symbol == '}') {
          if (!skipped()) addChar(static_cast<char16_t>(t.symbol));
          return true;
        }
        if (t.symbol == '~') {
          if (!skipped()) addChar(0x00A0);
          return true;
        }
        return false;
      case RtfToken::ControlWord:
        if (isWord(t.word, "u") && t.hasParameter) {
          addChar(static_cast<char16_t>(t.parameter < 0 ? t.parameter + 65536 : t.parameter));
          skip_ = fallback_;
          return true;
        }
        if (isWord(t.word, "uc")) {
          fallback_ = std::max(0, std::min(t.parameter, 8));
          return true;
        }
        return false;
      default: return false;
    }
  }

  void clear() {
    pending_.clear();
    text_.clear();
    escaped_.clear();
    skip_ = 0;
  }

  qsizetype size() {
    flush();
    return text_.size();
  }
  char16_t at(qsizetype i) const { return text_[i].unicode(); }
  bool isRaw(qsizetype i) const { return !escaped_[static_cast<std::size_t>(i)]; }
  bool isRawBlank(qsizetype i) const { return isRaw(i) && isBlank(at(i)); }

  // The characters from..to (flushed by size()).
  QString mid(qsizetype from, qsizetype to) const { return text_.mid(from, to - from); }
  // The same with the raw blanks at both ends left out.
  QString trimmed(qsizetype from, qsizetype to) {
    flush();
    while (from < to && isRawBlank(from)) ++from;
    while (to > from && isRawBlank(to - 1)) --to;
    return text_.mid(from, to - from);
  }

 private:
  bool skipped() {
    if (skip_ == 0) return false;
    --skip_;
    return true;
  }

  void addBytes(QByteArrayView bytes, bool escaped) {
    if (bytes.isEmpty()) return;
    if (escaped != pendingEscaped_) flush();
    pendingEscaped_ = escaped;
    pending_.append(bytes.data(), bytes.size());
  }

  void addChar(char16_t c) {
    flush();
    text_.append(QChar(c));
    escaped_.push_back(true);
  }

  void flush() {
    if (pending_.isEmpty()) return;
    const QString decoded = decodeCodePage(pending_, codePage_);
    text_ += decoded;
    escaped_.insert(escaped_.end(), static_cast<std::size_t>(decoded.size()), pendingEscaped_);
    pending_.clear();
  }

  int codePage_;
  QByteArray pending_;
  bool pendingEscaped_ = false;
  QString text_;
  std::vector<bool> escaped_;
  int fallback_ = 1;
  int skip_ = 0;
};

}  // namespace

void readFontTable(QByteArrayView group, int documentCodePage, std::map<int, RtfFont>& fonts) {
  RtfScanner scanner(group);
  int current = -1;
  int charset = 0;
  MarkedText name(documentCodePage);
  int depth = 0;
  bool skipping = false;
  int skipDepth = 0;
  const auto finish = [&] {
    if (current >= 0) {
      const int codePage = codePageOfCharset(charset);
      fonts[current] = RtfFont{name.trimmed(0, name.size()), charset == 2 ? 0 : codePage};
    }
    name.clear();
  };
  for (RtfToken t = scanner.next(); t.kind != RtfToken::End; t = scanner.next()) {
    if (t.kind == RtfToken::GroupOpen) {
      ++depth;
      if (depth > 2 && !skipping) {
        skipping = true;
        skipDepth = depth;
      }
      continue;
    }
    if (t.kind == RtfToken::GroupClose) {
      if (skipping && depth == skipDepth) skipping = false;
      if (--depth <= 0) break;
      continue;
    }
    if (skipping) continue;
    if (t.kind == RtfToken::ControlSymbol && t.symbol == '*') {
      skipping = true;
      skipDepth = depth;
      continue;
    }
    if (t.kind == RtfToken::ControlWord && isWord(t.word, "f")) {
      current = t.parameter;
      charset = 0;
      name.clear();
      name.setCodePage(documentCodePage);
    } else if (t.kind == RtfToken::ControlWord && isWord(t.word, "fcharset")) {
      charset = t.parameter;
      const int codePage = codePageOfCharset(charset);
      name.setCodePage(codePage != 0 ? codePage : documentCodePage);
    } else if (t.kind == RtfToken::Text) {
      // Only a plain ";" ends an entry; an escaped one is part of the name.
      QByteArrayView rest = t.word;
      for (qsizetype at = rest.indexOf(';'); at >= 0; at = rest.indexOf(';')) {
        name.raw(rest.first(at));
        finish();
        rest = rest.sliced(at + 1);
      }
      name.raw(rest);
    } else {
      name.take(t);
    }
  }
}

std::vector<QColor> readColourTable(QByteArrayView group) {
  std::vector<QColor> colours;
  int red = 0, green = 0, blue = 0;
  bool any = false;
  RtfScanner scanner(group);
  int depth = 0;
  for (RtfToken t = scanner.next(); t.kind != RtfToken::End; t = scanner.next()) {
    if (t.kind == RtfToken::GroupOpen) ++depth;
    if (t.kind == RtfToken::GroupClose && --depth <= 0) break;
    if (depth != 1) continue;
    if (t.kind == RtfToken::ControlWord) {
      const int v = std::max(0, std::min(t.parameter, 255));
      if (isWord(t.word, "red")) red = v, any = true;
      if (isWord(t.word, "green")) green = v, any = true;
      if (isWord(t.word, "blue")) blue = v, any = true;
    } else if (t.kind == RtfToken::Text) {
      for (const char c : t.word) {
        if (c != ';') continue;
        colours.push_back(any ? QColor(red, green, blue) : QColor());
        red = green = blue = 0;
        any = false;
      }
    }
  }
  return colours;
}

std::optional<QString> readHyperlinkTarget(QByteArrayView fieldInstruction, int codePage) {
  MarkedText instruction(codePage);
  RtfScanner scanner(fieldInstruction);
  int depth = 0;
  bool skipping = false;
  int skipDepth = 0;
  for (RtfToken t = scanner.next(); t.kind != RtfToken::End; t = scanner.next()) {
    if (t.kind == RtfToken::GroupOpen) {
      ++depth;
      continue;
    }
    if (t.kind == RtfToken::GroupClose) {
      if (skipping && depth == skipDepth) skipping = false;
      if (--depth <= 0) break;
      continue;
    }
    if (skipping) continue;
    if (t.kind == RtfToken::ControlSymbol && t.symbol == '*' && depth > 1) {
      skipping = true;
      skipDepth = depth;
      continue;
    }
    instruction.take(t);
  }
  const qsizetype size = instruction.size();
  qsizetype i = 0;
  while (i < size && instruction.isRawBlank(i)) ++i;
  static const QString kHyperlink = QStringLiteral("HYPERLINK");
  for (const QChar letter : kHyperlink) {
    if (i >= size || !instruction.isRaw(i) || QChar(instruction.at(i)).toUpper() != letter) return std::nullopt;
    ++i;
  }
  const auto isRawQuote = [&](qsizetype at) { return instruction.isRaw(at) && instruction.at(at) == '"'; };
  if (i < size && !instruction.isRawBlank(i) && !isRawQuote(i)) return std::nullopt;
  while (i < size && instruction.isRawBlank(i)) ++i;
  if (i < size && isRawQuote(i)) {
    qsizetype end = i + 1;
    while (end < size && !isRawQuote(end)) ++end;
    return instruction.mid(i + 1, end);
  }
  return instruction.trimmed(i, size);
}

}  // namespace quorix::client::body

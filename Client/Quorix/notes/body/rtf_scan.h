// The lexical layer of rich text: control words, control symbols, groups
// and text, read from a byte array without copying. Everything above it
// (the reader and the group parsers) goes through this scanner, which never
// reads past the end of its input, whatever the input holds.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <limits>
#include <optional>

namespace quorix::client::body {

// Twips per pixel on the 96-dot screens the notes were made for: sizes in
// the rich text are in twips, in the document in pixels.
inline constexpr double kTwipsPerPixel = 15.0;

// Whether a control word's letters are name.
inline bool isWord(QByteArrayView word, const char* name) { return word == QByteArrayView(name); }

struct RtfToken {
  enum Kind { End, GroupOpen, GroupClose, ControlWord, ControlSymbol, Text, HexByte, Binary };
  Kind kind = End;
  QByteArrayView word;        // ControlWord: its letters; Text: the bytes
  bool hasParameter = false;  // ControlWord
  std::int32_t parameter = 0;
  char symbol = 0;            // ControlSymbol
  unsigned char byte = 0;     // HexByte (\'hh)
  qsizetype start = 0;        // offset of the token's first byte
};

class RtfScanner {
 public:
  explicit RtfScanner(QByteArrayView input, qsizetype position = 0) : input_(input), position_(position) {}

  // The next token. Text runs stop at any of \ { } and at line breaks,
  // which rich text ignores, and after textLimit bytes (the rest of the run
  // is the next token). \bin N yields Binary with its N bytes (fewer at the
  // end of the input).
  RtfToken next(qsizetype textLimit = std::numeric_limits<qsizetype>::max());
  qsizetype position() const { return position_; }
  void setPosition(qsizetype position) { position_ = position; }
  QByteArrayView input() const { return input_; }

  // The end (one past the closing brace) of the group whose opening brace
  // is at `open`; the end of the input for a group that is never closed.
  static qsizetype groupEnd(QByteArrayView input, qsizetype open);

 private:
  // One token into t; false when what was read stands for nothing.
  bool scanOne(RtfToken& t, qsizetype textLimit);

  QByteArrayView input_;
  qsizetype position_;
};

// The group as it reads when written back among other rich text: every
// group it leaves open closed, after dropping what the end of the input cut
// short (a \bin block with fewer bytes than it announces, a lone backslash),
// which would otherwise swallow the closing braces.
QByteArray closedGroup(QByteArrayView group);

// The first control word of a group that starts at `open` (after "{" and an
// optional "\*"); empty when the group starts with anything else.
QByteArrayView firstWordOfGroup(QByteArrayView group, bool* starred = nullptr);

// The hexadecimal data of a group's own level (nested groups skipped), with
// \bin blocks taken as they are; the control words of that level are handed
// to onWord.
template <typename OnWord>
QByteArray groupData(QByteArrayView group, OnWord onWord);

}  // namespace quorix::client::body

#include "Client/Quorix/notes/body/rtf_scan_inline.h"

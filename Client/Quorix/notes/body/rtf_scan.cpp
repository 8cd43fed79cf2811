#include "Client/Quorix/notes/body/rtf_scan.h"

#include <cctype>
#include <limits>

namespace quorix::client::body {

namespace {
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Control words are known by their first 32 letters and parameters by
// their first 10 digits; longer ones are read whole and cut.
constexpr qsizetype kMaxWord = 32;
constexpr qsizetype kMaxDigits = 10;
}  // namespace

RtfToken RtfScanner::next(qsizetype textLimit) {
  for (;;) {
    RtfToken t;
    if (scanOne(t, std::max<qsizetype>(textLimit, 1))) return t;
  }
}

bool RtfScanner::scanOne(RtfToken& t, qsizetype textLimit) {
  const qsizetype size = input_.size();
  // Line breaks between tokens mean nothing.
  while (position_ < size && (input_[position_] == '\r' || input_[position_] == '\n')) ++position_;
  t.start = position_;
  if (position_ >= size) return true;
  const char c = input_[position_];
  if (c == '{') {
    ++position_;
    t.kind = RtfToken::GroupOpen;
    return true;
  }
  if (c == '}') {
    ++position_;
    t.kind = RtfToken::GroupClose;
    return true;
  }
  if (c != '\\') {
    const qsizetype from = position_;
    const qsizetype end = size - from > textLimit ? from + textLimit : size;
    while (position_ < end && input_[position_] != '\\' && input_[position_] != '{' && input_[position_] != '}' &&
           input_[position_] != '\r' && input_[position_] != '\n') {
      ++position_;
    }
    t.kind = RtfToken::Text;
    t.word = input_.sliced(from, position_ - from);
    return true;
  }
  ++position_;  // the backslash
  if (position_ >= size) {
    t.kind = RtfToken::End;
    return true;
  }
  const char d = input_[position_];
  if (!isLetter(d)) {
    ++position_;
    if (d == '\'') {
      const int hi = position_ < size ? hexValue(input_[position_]) : -1;
      const int lo = position_ + 1 < size ? hexValue(input_[position_ + 1]) : -1;
      if (hi >= 0 && lo >= 0) {
        position_ += 2;
        t.kind = RtfToken::HexByte;
        t.byte = static_cast<unsigned char>(hi * 16 + lo);
        return true;
      }
      // A broken \' escape stands for nothing.
      return false;
    }
    if (d == '\r' || d == '\n') {
      t.kind = RtfToken::ControlWord;
      t.word = "par";
      return true;
    }
    t.kind = RtfToken::ControlSymbol;
    t.symbol = d;
    return true;
  }
  const qsizetype from = position_;
  while (position_ < size && isLetter(input_[position_])) ++position_;
  t.kind = RtfToken::ControlWord;
  t.word = input_.sliced(from, std::min(position_ - from, kMaxWord));
  bool negative = false;
  if (position_ < size && input_[position_] == '-' && position_ + 1 < size && isDigit(input_[position_ + 1])) {
    negative = true;
    ++position_;
  }
  if (position_ < size && isDigit(input_[position_])) {
    std::int64_t value = 0;
    const qsizetype digitsFrom = position_;
    while (position_ < size && isDigit(input_[position_])) {
      if (position_ - digitsFrom < kMaxDigits) value = value * 10 + (input_[position_] - '0');
      ++position_;
    }
    if (negative) value = -value;
    value = std::max<std::int64_t>(std::numeric_limits<std::int32_t>::min(),
                                   std::min<std::int64_t>(std::numeric_limits<std::int32_t>::max(), value));
    t.hasParameter = true;
    t.parameter = static_cast<std::int32_t>(value);
  }
  // One blank after a control word belongs to it.
  if (position_ < size && input_[position_] == ' ') ++position_;
  if (t.word == "bin" && t.hasParameter) {
    const qsizetype count = std::max<qsizetype>(0, std::min<qsizetype>(t.parameter, size - position_));
    t.kind = RtfToken::Binary;
    t.word = input_.sliced(position_, count);
    position_ += count;
  }
  return true;
}

qsizetype RtfScanner::groupEnd(QByteArrayView input, qsizetype open) {
  RtfScanner scanner(input, open);
  int depth = 0;
  for (;;) {
    const RtfToken t = scanner.next();
    if (t.kind == RtfToken::End) return input.size();
    if (t.kind == RtfToken::GroupOpen) ++depth;
    if (t.kind == RtfToken::GroupClose && --depth == 0) return scanner.position();
  }
}

QByteArray closedGroup(QByteArrayView group) {
  RtfScanner scanner(group);
  int depth = 0;
  qsizetype keep = group.size();
  for (;;) {
    const RtfToken t = scanner.next();
    if (t.kind == RtfToken::End) {
      keep = t.start;  // before a lone backslash at the end
      break;
    }
    if (t.kind == RtfToken::GroupOpen) ++depth;
    if (t.kind == RtfToken::GroupClose && --depth <= 0) return QByteArray(group.data(), group.size());
    if (t.kind == RtfToken::Binary && t.word.size() < t.parameter) {
      keep = t.start;
      break;
    }
  }
  QByteArray closed(group.data(), keep);
  closed.append(QByteArray(std::max(depth, 0), '}'));
  return closed;
}

QByteArrayView firstWordOfGroup(QByteArrayView group, bool* starred) {
  RtfScanner scanner(group, 0);
  if (scanner.next().kind != RtfToken::GroupOpen) return {};
  RtfToken t = scanner.next();
  if (starred != nullptr) *starred = false;
  if (t.kind == RtfToken::ControlSymbol && t.symbol == '*') {
    if (starred != nullptr) *starred = true;
    t = scanner.next();
  }
  return t.kind == RtfToken::ControlWord ? t.word : QByteArrayView();
}

}  // namespace quorix::client::body

#include "wildcard_pattern.h"

#include <fnmatch.h>

#include <cstring>

namespace quorix::query {
namespace {

char foldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool isSpecial(char c) { return c == '*' || c == '?' || c == '[' || c == '\\'; }

std::string_view upToNul(std::string_view text) {
  const std::size_t nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

bool equalsFolded(std::string_view subject, std::string_view folded) {
  for (std::size_t i = 0; i < folded.size(); ++i) {
    if (foldAscii(subject[i]) != folded[i]) return false;
  }
  return true;
}

}  // namespace

WildcardPattern::WildcardPattern(std::string text) : text_(std::move(text)) {
  // fnmatch sees the token as a C string.
  const std::string_view pattern = upToNul(text_);
  std::string_view literal = pattern;
  shape_ = Shape::Literal;
  if (!pattern.empty() && pattern.back() == '*') {
    literal = pattern.substr(0, pattern.size() - 1);
    shape_ = Shape::Prefix;
  }
  for (char c : literal) {
    if (isSpecial(c)) {
      shape_ = Shape::General;
      return;
    }
  }
  folded_.reserve(literal.size());
  for (char c : literal) folded_.push_back(foldAscii(c));
}

bool WildcardPattern::matches(std::string_view subject) const {
  subject = upToNul(subject);
  switch (shape_) {
    case Shape::Literal:
      return subject.size() == folded_.size() && equalsFolded(subject, folded_);
    case Shape::Prefix:
      return subject.size() >= folded_.size() && equalsFolded(subject, folded_);
    case Shape::General:
      break;
  }
  // fnmatch needs a terminated string; each thread keeps one scratch copy.
  thread_local std::string scratch;
  scratch.assign(subject);
  return fnmatch(text_.c_str(), scratch.c_str(), FNM_CASEFOLD) == 0;
}

}  // namespace quorix::query

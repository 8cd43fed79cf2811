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

// True when `subject` begins with the folded text `folded`.
bool startsWithFolded(std::string_view subject, std::string_view folded) {
  if (subject.size() < folded.size()) return false;
  for (std::size_t i = 0; i < folded.size(); ++i) {
    if (foldAscii(subject[i]) != folded[i]) return false;
  }
  return true;
}

bool containsFolded(std::string_view subject, std::string_view folded) {
  if (folded.empty()) return true;
  for (std::size_t at = 0; at + folded.size() <= subject.size(); ++at) {
    if (foldAscii(subject[at]) == folded[0] && startsWithFolded(subject.substr(at), folded)) return true;
  }
  return false;
}

}  // namespace

WildcardPattern::WildcardPattern(std::string text) : text_(std::move(text)) {
  // fnmatch sees the token as a C string.
  std::string_view literal = upToNul(text_);
  const bool starAtEnd = !literal.empty() && literal.back() == '*';
  if (starAtEnd) literal.remove_suffix(1);
  const bool starAtStart = !literal.empty() && literal.front() == '*';
  if (starAtStart) literal.remove_prefix(1);
  if (starAtStart) {
    shape_ = starAtEnd ? Shape::Infix : Shape::Suffix;
  } else {
    shape_ = starAtEnd ? Shape::Prefix : Shape::Literal;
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
      return subject.size() == folded_.size() && startsWithFolded(subject, folded_);
    case Shape::Prefix:
      return startsWithFolded(subject, folded_);
    case Shape::Suffix:
      return subject.size() >= folded_.size() &&
             startsWithFolded(subject.substr(subject.size() - folded_.size()), folded_);
    case Shape::Infix:
      return containsFolded(subject, folded_);
    case Shape::General:
      break;
  }
  // fnmatch needs a terminated string; each thread keeps one scratch copy.
  thread_local std::string scratch;
  scratch.assign(subject);
  return fnmatch(text_.c_str(), scratch.c_str(), FNM_CASEFOLD) == 0;
}

}  // namespace quorix::query

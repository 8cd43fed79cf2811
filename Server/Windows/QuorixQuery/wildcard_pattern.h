// The wildcard test of every text criterion: glibc fnmatch with the record's
// text as the string, the token as the pattern and case folding as the only
// flag. "*" matches any run of characters, "?" one character, brackets a set
// (ranges, "!" or "^" to negate), a backslash makes the next character
// literal; "/" and a leading "." are ordinary; the whole text must match.
// The caller holds the "C" locale (ClassicLocaleScope), so case folding is
// that of ASCII and 8-bit texts are compared byte by byte.
#pragma once

#include <string>
#include <string_view>

namespace quorix::query {

class WildcardPattern {
 public:
  WildcardPattern() : text_("*") {}
  explicit WildcardPattern(std::string text);

  const std::string& text() const { return text_; }
  // The token "*" alone leaves a criterion, or a qualifier, unapplied.
  bool isAny() const { return text_ == "*"; }
  // The subject may hold a NUL byte; like the C string it would have been,
  // it ends there.
  bool matches(std::string_view subject) const;

 private:
  // Patterns whose only wildcards are a leading and/or a final "*" around
  // plain text ("Windows 2000", "Windows*", "*Office", "*Office*") are
  // answered without fnmatch, by comparing ASCII-folded text; the answers
  // are the same, and most typed patterns have one of these shapes.
  enum class Shape { General, Literal, Prefix, Suffix, Infix };

  std::string text_;
  Shape shape_ = Shape::General;
  std::string folded_;  // the literal part, folded to lower case
};

}  // namespace quorix::query

// Names of storages and streams: what is allowed, and the order the
// directory tree keeps them in (shorter names first, then unit by unit
// after upper-casing; so "abc" and "ABC" are the same name).
#pragma once

#include <string_view>

namespace quorix::compound {

// Not empty, at most 31 UTF-16 units, none of '/', '\\', ':', '!' or NUL.
bool isValidElementName(std::u16string_view name);

// Negative, zero or positive as a sorts before, equal to or after b.
int compareElementNames(std::u16string_view a, std::u16string_view b);

// The upper-case form of one UTF-16 unit used by the comparison: ASCII,
// Latin-1, Latin Extended-A, Greek, Cyrillic and full-width Latin letters;
// every other unit is its own upper case.
char16_t upperCaseUnit(char16_t unit);

}  // namespace quorix::compound

// Reading UTF-8 text one character at a time, for the code that meets text
// from the system or a library (the workbook's cells, the client's code page
// conversions). Only well-formed sequences count: no over-long form, no
// surrogate, nothing past U+10FFFF.
#pragma once

#include <cstddef>
#include <string_view>

namespace quorix {

// The length of the well-formed UTF-8 sequence at the start of rest (1 for
// an ASCII byte) and, through character, the character it stands for; 0,
// with character untouched, when none starts there or rest is empty.
std::size_t readUtf8Sequence(std::string_view rest, char32_t& character);

}  // namespace quorix

// The text a cell of a saved workbook holds. Workbook files carry UTF-8 and
// at most 32,767 characters per cell; the system's texts come from PCs of
// the network and may be neither, so each is made fit before it is saved.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorix::platform::workbook {

inline constexpr std::size_t kMaxCellCharacters = 32'767;

// The text with every byte that does not begin or continue a well-formed
// UTF-8 sequence (a stray continuation byte, a cut-off, over-long or
// surrogate sequence, or one past U+10FFFF) replaced by U+FFFD, cut after
// kMaxCellCharacters characters.
std::string fitCellText(std::string_view text);

}  // namespace quorix::platform::workbook

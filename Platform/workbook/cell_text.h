// The text a cell of a saved workbook holds. Workbook files carry UTF-8 and
// at most 32,767 characters per cell, and their XML cannot carry every
// character; the system's texts come from PCs of the network and may hold
// anything, so each is made fit before it is saved, and written in the
// form the file format gives for what XML cannot carry.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorix::platform::workbook {

inline constexpr std::size_t kMaxCellCharacters = 32'767;

// The text with every byte that does not begin or continue a well-formed
// UTF-8 sequence (a stray continuation byte, a cut-off, over-long or
// surrogate sequence, or one past U+10FFFF) replaced by U+FFFD, cut after
// the last character whose file form (cellTextInFile) still fits in
// kMaxCellCharacters characters: an ordinary text keeps 32,767 characters,
// one full of escaped characters fewer.
std::string fitCellText(std::string_view text);

// A fitted text as the file carries it: every character XML cannot carry
// (U+0000 to U+001F other than tab and line feed, the carriage return
// included, which XML would read as a line feed; U+FFFE, U+FFFF) as the
// format's escape "_xHHHH_", and the underscore that starts a literal
// "_xHHHH_" as "_x005F_", so that spreadsheet programs read back exactly
// the fitted text.
std::string cellTextInFile(std::string_view fitted);

}  // namespace quorix::platform::workbook

// What the seed writers of fuzz_seeds share (make_seeds.cpp, text_seeds.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorix::fuzz {

// Writes corpus/<target>/<name> with exactly these bytes; ends the program
// when it cannot.
void seed(const std::string& target, const std::string& name, const std::vector<std::uint8_t>& bytes);

// The seeds of the text targets: the note body's rich text, the workbook's
// cells and the history texts.
void textSeeds();

}  // namespace quorix::fuzz

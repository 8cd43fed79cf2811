// Saved workbooks read in this process, where running another program for
// every file is too slow (the workbook fuzz target): every XML part of the
// file is parsed with expat, which refuses what is not well-formed XML, and
// the first sheet's text cells are read with the format's escapes
// ("_xHHHH_") decoded, as spreadsheet programs read them.
#pragma once

#include <map>
#include <string>

namespace quorix::testing {

struct XlsxTexts {
  std::string problem;                       // why the file cannot be read; empty when it can
  std::map<std::string, std::string> cells;  // the first sheet's text cells by name ("A1"), UTF-8
};

XlsxTexts readXlsxTexts(const std::string& path);

// A text with every "_xHHHH_" replaced by its character, left to right.
std::string decodeCellEscapes(const std::string& text);

}  // namespace quorix::testing

#include "Platform/workbook/column_width.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quorix::platform::workbook {
namespace {

// Room a spreadsheet program leaves beside a cell's text, in digit widths,
// and the widening of bold text.
constexpr double kMargin = 1.0;
constexpr double kBoldFactor = 1.08;
// The most characters the General format shows of a number.
constexpr std::size_t kGeneralCharacters = 11;

double asciiWidth(unsigned char c) {
  switch (c) {
    case 'm': case 'w': case 'M': case 'W': case '@': case '%': return 1.8;
    // Narrow capitals count as a digit, as the narrow small letters and
    // marks do: a text of them is given a little room to spare.
    case 'I': case 'J': return 1.0;
    default: break;
  }
  if (c >= 'A' && c <= 'Z') return 1.35;
  return 1.0;
}

}  // namespace

double textWidthInDigits(std::string_view utf8, bool bold) {
  double width = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte < 0x80) {
      width += asciiWidth(byte);
    } else if ((byte & 0xC0) != 0x80) {
      // The first byte of a character beyond ASCII: accented letters and
      // the like, counted as a capital.
      width += 1.35;
    }
  }
  return bold ? width * kBoldFactor : width;
}

std::string generalNumberText(double number) {
  if (!std::isfinite(number)) return std::isnan(number) ? "nan" : (number > 0 ? "inf" : "-inf");
  char text[32];
  for (int digits = 10; digits >= 1; --digits) {
    std::snprintf(text, sizeof text, "%.*G", digits, number);
    if (std::string_view(text).size() <= kGeneralCharacters) break;
  }
  return text;
}

double fittedColumnWidth(double widestText) {
  return std::clamp(widestText + kMargin, kDefaultColumnWidth, kMaxFittedColumnWidth);
}

}  // namespace quorix::platform::workbook

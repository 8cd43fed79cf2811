// Numbers typed into a query arrive as decimal text. These conversions read
// them the way the 32-bit C library's atoi, atol and atof do (leading white
// space and one sign accepted, conversion stops at the first character that
// does not belong to the number, text without a number gives 0), always in
// the "C" locale, and without undefined behaviour on out-of-range text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quorix::query {

// atoi/atol with a 32-bit result: text beyond the int32 range saturates at
// its limits. Callers that keep 8 or 16 bits take the low bits of the result.
std::int32_t DecimalToInt32(const std::string& token);

// atof, then rounded to single precision. Magnitudes beyond the float range
// give an infinity of the same sign.
float DecimalToFloat(const std::string& token);

// The exact value of the token's decimal number in hundredths, or nothing
// when it is not a whole number of hundredths (10.025, 1e-3, "inf") or is too
// large for any drive (more than 10^17 hundredths). Text without a number is
// 0. Drive sizes are compared in these units, so every size a user can type
// with two decimals compares exactly.
std::optional<std::int64_t> DecimalToHundredths(const std::string& token);

// A drive's size in GB turned into whole hundredths: the total rounded up,
// the free size cut towards zero. Nothing for a NaN, an infinity or a size
// beyond 10^17 hundredths (a damaged record), which then matches no size.
std::optional<std::int64_t> RoundUpToHundredths(float gigabytes);
std::optional<std::int64_t> CutToHundredths(float gigabytes);

}  // namespace quorix::query

#include "numeric_token.h"

#include "classic_locale.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace quorix::query {
namespace {

constexpr std::int64_t kMaxHundredths = 100'000'000'000'000'000;  // 10^17
constexpr int kMaxHundredthsDigits = 17;

bool isCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::optional<std::int64_t> wholeHundredths(double hundredths) {
  if (!std::isfinite(hundredths) || std::fabs(hundredths) > static_cast<double>(kMaxHundredths)) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(hundredths);
}

}  // namespace

std::int32_t DecimalToInt32(const std::string& token) {
  const long value = strtol_l(token.c_str(), nullptr, 10, ClassicLocale());
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

float DecimalToFloat(const std::string& token) {
  const double value = strtod_l(token.c_str(), nullptr, ClassicLocale());
  if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
  if (value > static_cast<double>(std::numeric_limits<float>::max())) {
    return std::numeric_limits<float>::infinity();
  }
  if (value < -static_cast<double>(std::numeric_limits<float>::max())) {
    return -std::numeric_limits<float>::infinity();
  }
  return static_cast<float>(value);
}

std::optional<std::int64_t> DecimalToHundredths(const std::string& token) {
  std::size_t i = 0;
  const std::size_t n = token.size();
  while (i < n && isCSpace(token[i])) ++i;
  bool negative = false;
  if (i < n && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  if (i + 1 < n && token[i] == '0' && (token[i + 1] == 'x' || token[i + 1] == 'X')) {
    // atof also reads hexadecimal numbers; they are exact in double precision
    // when they are short enough to be typed.
    const double hundredths = strtod_l(token.c_str(), nullptr, ClassicLocale()) * 100.0;
    if (hundredths != std::floor(hundredths)) return std::nullopt;
    return wholeHundredths(hundredths);
  }

  // The significant digits without leading zeros, and the power of ten that
  // scales them: value = digits * 10^scale.
  std::string digits;
  std::int64_t scale = 0;
  bool sawDigit = false;
  for (; i < n && isDigit(token[i]); ++i) {
    sawDigit = true;
    if (digits.empty() && token[i] == '0') continue;
    digits.push_back(token[i]);
  }
  if (i < n && token[i] == '.') {
    for (++i; i < n && isDigit(token[i]); ++i) {
      sawDigit = true;
      if (digits.empty() && token[i] == '0') {
        --scale;
        continue;
      }
      digits.push_back(token[i]);
      --scale;
    }
  }
  if (!sawDigit) {
    // No decimal number: either no number at all (atof gives 0) or one of
    // the forms atof also reads ("inf", "nan", hexadecimal), which are never
    // a whole number of hundredths.
    const double value = strtod_l(token.c_str(), nullptr, ClassicLocale());
    if (value == 0.0) return 0;
    return std::nullopt;
  }
  if (i < n && (token[i] == 'e' || token[i] == 'E')) {
    std::size_t j = i + 1;
    bool negativeExponent = false;
    if (j < n && (token[j] == '+' || token[j] == '-')) negativeExponent = token[j++] == '-';
    if (j < n && isDigit(token[j])) {
      std::int64_t exponent = 0;
      for (; j < n && isDigit(token[j]); ++j) {
        if (exponent < 100'000) exponent = exponent * 10 + (token[j] - '0');
      }
      scale += negativeExponent ? -exponent : exponent;
    }
  }
  if (digits.empty()) return 0;
  while (digits.back() == '0') {
    digits.pop_back();
    ++scale;
  }
  scale += 2;  // units of one hundredth
  if (scale < 0) return std::nullopt;
  if (static_cast<std::int64_t>(digits.size()) + scale > kMaxHundredthsDigits) return std::nullopt;
  std::int64_t value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  for (std::int64_t k = 0; k < scale; ++k) value *= 10;
  return negative ? -value : value;
}

std::optional<std::int64_t> RoundUpToHundredths(float gigabytes) {
  // The product of a float and 100 is exact in double precision, so the
  // rounding sees the stored size itself.
  return wholeHundredths(std::ceil(static_cast<double>(gigabytes) * 100.0));
}

std::optional<std::int64_t> CutToHundredths(float gigabytes) {
  return wholeHundredths(std::trunc(static_cast<double>(gigabytes) * 100.0));
}

}  // namespace quorix::query

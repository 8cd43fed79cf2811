#include "Server/Windows/QuorixQuery/numeric_token.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <optional>

namespace quorix::query {
namespace {

struct IntRow {
  const char* name;
  const char* token;
  std::int32_t expected;
};

class DecimalToInt32Test : public ::testing::TestWithParam<IntRow> {};

TEST_P(DecimalToInt32Test, ConvertsLikeAtoi) {
  EXPECT_EQ(DecimalToInt32(GetParam().token), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DecimalToInt32Test,
    ::testing::Values(IntRow{"Plain", "42", 42}, IntRow{"Empty", "", 0}, IntRow{"NoNumber", "abc", 0},
                      IntRow{"LeadingSpaceAndSign", " \t+17", 17}, IntRow{"Negative", "-1", -1},
                      IntRow{"StopsAtFirstNonDigit", "12abc", 12}, IntRow{"DecimalPoint", "3.9", 3},
                      IntRow{"TwoSigns", "+-5", 0}, IntRow{"Max", "2147483647", INT32_MAX},
                      IntRow{"AboveMaxSaturates", "4294967296", INT32_MAX},
                      IntRow{"BelowMinSaturates", "-99999999999", INT32_MIN},
                      IntRow{"Count300", "300", 300}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecimalToFloat, ConvertsLikeAtofToSinglePrecision) {
  EXPECT_EQ(DecimalToFloat("256"), 256.0f);
  EXPECT_EQ(DecimalToFloat("255.99"), 255.99f);
  EXPECT_EQ(DecimalToFloat(" -1.5e2x"), -150.0f);
  EXPECT_EQ(DecimalToFloat(""), 0.0f);
  EXPECT_EQ(DecimalToFloat("x1"), 0.0f);
  EXPECT_EQ(DecimalToFloat("1e-60"), 0.0f);
  EXPECT_TRUE(std::isinf(DecimalToFloat("1e300")));
  EXPECT_TRUE(std::isnan(DecimalToFloat("nan")));
}

TEST(DecimalToFloat, IgnoresTheProcessLocale) {
  // A locale whose decimal point is "," must not change how "10.5" reads.
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = previous != nullptr ? previous : "C";
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) {
    GTEST_SKIP() << "no de_DE locale installed";
  }
  EXPECT_EQ(DecimalToFloat("10.5"), 10.5f);
  EXPECT_EQ(DecimalToHundredths("10.5"), 1050);
  std::setlocale(LC_NUMERIC, saved.c_str());
}

struct HundredthsRow {
  const char* name;
  const char* token;
  std::optional<std::int64_t> expected;
};

class DecimalToHundredthsTest : public ::testing::TestWithParam<HundredthsRow> {};

TEST_P(DecimalToHundredthsTest, IsExact) {
  EXPECT_EQ(DecimalToHundredths(GetParam().token), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DecimalToHundredthsTest,
    ::testing::Values(
        HundredthsRow{"Whole", "10", 1000}, HundredthsRow{"TwoDecimals", "10.02", 1002},
        HundredthsRow{"TenSix", "10.06", 1006}, HundredthsRow{"TenTen", "10.10", 1010},
        HundredthsRow{"OneDecimal", "9.5", 950}, HundredthsRow{"TrailingZeros", "9.5400000", 954},
        HundredthsRow{"LeadingZeros", "0009.54", 954}, HundredthsRow{"NoIntegerPart", ".5", 50},
        HundredthsRow{"TrailingPoint", "7.", 700}, HundredthsRow{"ThreeDecimals", "10.025", std::nullopt},
        HundredthsRow{"Exponent", "1.5e1", 1500}, HundredthsRow{"NegativeExponent", "125e-2", 125},
        HundredthsRow{"TooFine", "1e-3", std::nullopt}, HundredthsRow{"Spaces", "  700.12xyz", 70012},
        HundredthsRow{"Negative", "-1.25", -125}, HundredthsRow{"Empty", "", 0},
        HundredthsRow{"NoNumber", "abc", 0}, HundredthsRow{"Zero", "0.00", 0},
        HundredthsRow{"Infinity", "inf", std::nullopt}, HundredthsRow{"Hex", "0x10", 1600},
        HundredthsRow{"HexFraction", "0x1.8p0", 150},
        HundredthsRow{"Huge", "1000000000000000000", std::nullopt},
        HundredthsRow{"LongButExact", "1.000000000000000000000000", 100}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DriveSizeRounding, TotalRoundsUpAndFreeIsCut) {
  EXPECT_EQ(RoundUpToHundredths(9.5367f), 954);
  EXPECT_EQ(CutToHundredths(9.5367f), 953);
  EXPECT_EQ(RoundUpToHundredths(700.125f), 70013);
  EXPECT_EQ(CutToHundredths(700.125f), 70012);
  EXPECT_EQ(RoundUpToHundredths(10.0f), 1000);
  EXPECT_EQ(CutToHundredths(10.0f), 1000);
  EXPECT_EQ(RoundUpToHundredths(0.0f), 0);
  EXPECT_EQ(RoundUpToHundredths(10.015f), 1002);
  EXPECT_EQ(CutToHundredths(10.0249f), 1002);
}

TEST(DriveSizeRounding, DamagedSizesGiveNothing) {
  EXPECT_EQ(RoundUpToHundredths(std::nanf("")), std::nullopt);
  EXPECT_EQ(CutToHundredths(INFINITY), std::nullopt);
  EXPECT_EQ(RoundUpToHundredths(3.0e38f), std::nullopt);
}

}  // namespace
}  // namespace quorix::query

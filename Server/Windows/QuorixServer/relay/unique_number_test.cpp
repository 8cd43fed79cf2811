#include "Server/Windows/QuorixServer/relay/unique_number.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorix::server {
namespace {

std::vector<int> draws(UniqueNumbers& numbers) {
  std::vector<int> values;
  for (int i = 0; i < 6; ++i) values.push_back(numbers.next());
  return values;
}

TEST(UniqueNumbers, EveryProcessDrawsASequenceOfItsOwn) {
  // Two servers started at the same clock time must not draw the same names.
  UniqueNumbers first, second;
  EXPECT_NE(draws(first), draws(second));
}

TEST(UniqueNumbers, OneSeedGivesOneSequenceOfFifteenBitValues) {
  UniqueNumbers a(1), b(1);
  const std::vector<int> values = draws(a);
  EXPECT_EQ(values, draws(b));
  // The C runtime's sequence from its default seed.
  EXPECT_EQ(values[0], 41);
  EXPECT_EQ(values[1], 18467);
  for (int value : values) {
    EXPECT_GE(value, 0);
    EXPECT_LE(value, 32767);
  }
}

}  // namespace
}  // namespace quorix::server

#include "Common/repeat_tally.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quorix {
namespace {

TEST(RepeatTally, CountText) {
  const struct {
    const char* name;
    std::uint64_t repeats;
    std::size_t addresses;
    bool more;
    std::string text;
  } cases[] = {
      {"once, no address", 1, 0, false, " (repeated 1 more time in the last minute)"},
      {"many, no address", 57, 0, false, " (repeated 57 more times in the last minute)"},
      {"one address", 1, 1, false, " (repeated 1 more time in the last minute, from 1 address)"},
      {"two addresses", 7, 2, false, " (repeated 7 more times in the last minute, from 2 addresses)"},
      {"at the cap", 300, kMaxRepeatAddresses, false,
       " (repeated 300 more times in the last minute, from 256 addresses)"},
      {"past the cap", 300, kMaxRepeatAddresses, true,
       " (repeated 300 more times in the last minute, from more than 256 addresses)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(repeatCountText(c.repeats, c.addresses, c.more), c.text);
  }
}

TEST(RepeatTally, AddressesAreSortedKeptOnceAndCapped) {
  const struct {
    const char* name;
    std::vector<std::uint32_t> added;
    std::vector<std::uint32_t> sorted;
    bool more;
  } cases[] = {
      {"none", {}, {}, false},
      {"out of order", {0xC6120005, 0xC6120001, 0xC6120003}, {0xC6120001, 0xC6120003, 0xC6120005}, false},
      {"repeated", {7, 7, 3, 7, 3}, {3, 7}, false},
      {"extremes", {0xFFFFFFFF, 0}, {0, 0xFFFFFFFF}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RepeatAddresses tally;
    for (const std::uint32_t address : c.added) tally.add(address);
    EXPECT_EQ(tally.sorted(), c.sorted);
    EXPECT_EQ(tally.size(), c.sorted.size());
    EXPECT_EQ(tally.more(), c.more);
  }
}

TEST(RepeatTally, PastTheCapOnlyNewAddressesSayMore) {
  RepeatAddresses tally;
  for (std::uint32_t a = 0; a < kMaxRepeatAddresses; ++a) tally.add(a * 2);
  tally.add(0);  // one already told apart
  EXPECT_FALSE(tally.more());
  EXPECT_EQ(tally.countText(5), " (repeated 5 more times in the last minute, from 256 addresses)");
  tally.add(1);  // a new one past the cap
  EXPECT_TRUE(tally.more());
  EXPECT_EQ(tally.size(), kMaxRepeatAddresses);
  EXPECT_EQ(tally.countText(5), " (repeated 5 more times in the last minute, from more than 256 addresses)");
  tally.clear();
  EXPECT_EQ(tally.size(), 0u);
  EXPECT_FALSE(tally.more());
  EXPECT_EQ(tally.countText(1), " (repeated 1 more time in the last minute)");
}

}  // namespace
}  // namespace quorix

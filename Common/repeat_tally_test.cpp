#include "Common/repeat_tally.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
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
    BusiestAddress busiest;
    std::string text;
  } cases[] = {
      {"once, no address", 1, 0, false, {}, " (repeated 1 more time in the last minute)"},
      {"many, no address", 57, 0, false, {}, " (repeated 57 more times in the last minute)"},
      {"one address", 1, 1, false, {0xC6120007, 1}, " (repeated 1 more time in the last minute, from 198.18.0.7)"},
      {"two addresses", 7, 2, false, {0xC6120005, 5},
       " (repeated 7 more times in the last minute, from 2 addresses, 5 of them from 198.18.0.5)"},
      {"at the cap", 300, kMaxRepeatAddresses, false, {0xFFFFFFFF, 9},
       " (repeated 300 more times in the last minute, from 256 addresses, 9 of them from 255.255.255.255)"},
      {"past the cap", 300, kMaxRepeatAddresses, true, {0, 9},
       " (repeated 300 more times in the last minute, from more than 256 addresses, 9 of them from 0.0.0.0)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(repeatCountText(c.repeats, c.addresses, c.more, c.busiest), c.text);
  }
}

TEST(RepeatTally, AddressesAreSortedKeptOnceAndCapped) {
  const struct {
    const char* name;
    std::vector<std::uint32_t> added;
    std::vector<std::uint32_t> sorted;
    bool more;
    BusiestAddress busiest;
  } cases[] = {
      {"none", {}, {}, false, {0, 0}},
      {"out of order", {0xC6120005, 0xC6120001, 0xC6120003}, {0xC6120001, 0xC6120003, 0xC6120005}, false,
       {0xC6120001, 1}},
      {"repeated", {7, 7, 3, 7, 3}, {3, 7}, false, {7, 3}},
      {"extremes", {0xFFFFFFFF, 0}, {0, 0xFFFFFFFF}, false, {0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RepeatAddresses tally;
    for (const std::uint32_t address : c.added) tally.add(address);
    EXPECT_EQ(tally.sorted(), c.sorted);
    EXPECT_EQ(tally.size(), c.sorted.size());
    EXPECT_EQ(tally.more(), c.more);
    EXPECT_EQ(tally.busiest().address, c.busiest.address);
    EXPECT_EQ(tally.busiest().lines, c.busiest.lines);
  }
}

TEST(RepeatTally, PastTheCapOnlyNewAddressesSayMore) {
  RepeatAddresses tally;
  for (std::uint32_t a = 0; a < kMaxRepeatAddresses; ++a) tally.add(a * 2);
  EXPECT_FALSE(tally.add(0));  // one already told apart
  EXPECT_FALSE(tally.more());
  EXPECT_EQ(tally.countText(5), " (repeated 5 more times in the last minute, from 256 addresses, 2 of them from 0.0.0.0)");
  EXPECT_FALSE(tally.add(1));  // a new one past the cap
  EXPECT_TRUE(tally.more());
  EXPECT_EQ(tally.size(), kMaxRepeatAddresses);
  EXPECT_FALSE(tally.contains(1));
  EXPECT_EQ(tally.countText(5),
            " (repeated 5 more times in the last minute, from more than 256 addresses, 2 of them from 0.0.0.0)");
  tally.clear();
  EXPECT_EQ(tally.size(), 0u);
  EXPECT_FALSE(tally.more());
  EXPECT_EQ(tally.countText(1), " (repeated 1 more time in the last minute)");
}

// What one minute of a kind writes in full and what it counts: its first
// lines whoever they name, then each address's first; a minute of a kind
// that kept coming, each address's first only.
TEST(MinuteTally, WritesTheFirstLinesAndEachAddresssFirstAndCountsTheRest) {
  constexpr std::uint32_t kPc = 0xC6120000;  // 198.18.0.0, the first PC at .1
  const struct {
    const char* name;
    bool floodMinute;
    std::vector<std::optional<std::uint32_t>> lines;
    std::size_t written;
    std::string countText;
  } cases[] = {
      {"fifteen PCs once each", false,
       {kPc + 1, kPc + 2, kPc + 3, kPc + 4, kPc + 5, kPc + 6, kPc + 7, kPc + 8, kPc + 9, kPc + 10, kPc + 11, kPc + 12,
        kPc + 13, kPc + 14, kPc + 15},
       15, " (repeated 0 more times in the last minute)"},
      {"one PC floods", false, std::vector<std::optional<std::uint32_t>>(25, kPc + 7), 10,
       " (repeated 15 more times in the last minute, from 198.18.0.7)"},
      {"lines without an address", false, std::vector<std::optional<std::uint32_t>>(12, std::nullopt), 10,
       " (repeated 2 more times in the last minute)"},
      {"a flood, then a PC's first line", false,
       {kPc + 7, kPc + 7, kPc + 7, kPc + 7, kPc + 7, kPc + 7, kPc + 7, kPc + 7, kPc + 7, kPc + 7, kPc + 7, kPc + 8,
        kPc + 8},
       11, " (repeated 2 more times in the last minute, from 2 addresses, 1 of them from 198.18.0.7)"},
      {"a flood minute: each address's first", true, {kPc + 5, kPc + 5, kPc + 6, kPc + 5, kPc + 6, std::nullopt}, 2,
       " (repeated 4 more times in the last minute, from 2 addresses, 2 of them from 198.18.0.5)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MinuteTally tally;
    if (c.floodMinute) tally.startFloodMinute();
    std::size_t written = 0;
    for (const std::optional<std::uint32_t>& address : c.lines) written += tally.admit(address) ? 1 : 0;
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(tally.counted(), c.lines.size() - c.written);
    EXPECT_EQ(tally.countText(), c.countText);
  }
}

// A crowd larger than the addresses told apart: each of the first
// kMaxRepeatAddresses has its first line written, the others are counted.
TEST(MinuteTally, ACrowdPastTheCapIsCounted) {
  MinuteTally tally;
  std::size_t written = 0;
  for (std::uint32_t round = 0; round < 2; ++round) {
    for (std::uint32_t pc = 0; pc < kMaxRepeatAddresses + 44; ++pc) written += tally.admit(0x0A000000 + pc) ? 1 : 0;
  }
  EXPECT_EQ(written, kMaxRepeatAddresses);
  EXPECT_EQ(tally.counted(), 2 * (kMaxRepeatAddresses + 44) - kMaxRepeatAddresses);
  EXPECT_FALSE(tally.countedFromOneAddress());
  EXPECT_EQ(tally.countText(),
            " (repeated 344 more times in the last minute, from more than 256 addresses, 2 of them from 10.0.1.0)");
}

// A log that names fewer addresses a minute: past them, the first line of
// another address is counted too.
TEST(MinuteTally, ALogNamesAsManyAddressesAsItSays) {
  MinuteTally tally(3);
  tally.startFloodMinute();
  std::size_t written = 0;
  for (std::uint32_t pc = 1; pc <= 5; ++pc) written += tally.admit(pc) ? 1 : 0;
  EXPECT_EQ(written, 3u);
  EXPECT_EQ(tally.countText(), " (repeated 2 more times in the last minute, from 2 addresses, 1 of them from 0.0.0.4)");
}

}  // namespace
}  // namespace quorix

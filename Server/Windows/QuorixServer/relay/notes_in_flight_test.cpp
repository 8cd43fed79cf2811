// The notes on their way, per address: each address may hold its even
// share of the bound (the bound over one more than the addresses holding
// some), the whole never passes the bound, the server's own notes are
// never refused, and what a note held goes back with it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Server/Windows/QuorixServer/relay/notes_in_flight.h"

namespace quorix::server {
namespace {

using Refusal = NotesInFlight::Refusal;

constexpr std::uint64_t kBound = 1200;

// One note asking for its part: from which address, how much, whether the
// server sent it, and what the ledger answers.
struct Ask {
  std::uint32_t origin;
  std::uint64_t bytes;
  bool own;
  Refusal expected;
};

TEST(NotesInFlight, EachAddressHoldsItsEvenShareAndTheWholeStaysWithinTheBound) {
  struct Case {
    const char* name;
    std::vector<Ask> asks;  // in turn; the accepted ones keep their parts
  };
  const Case cases[] = {
      {"a lone address holds half the bound", {{1, 600, false, Refusal::None}}},
      {"a lone address holds no more than half", {{1, 601, false, Refusal::Share}}},
      {"half in two notes, then no more",
       {{1, 300, false, Refusal::None}, {1, 300, false, Refusal::None}, {1, 1, false, Refusal::Share}}},
      {"a second address takes a third, the first no more once it holds its own",
       {{1, 400, false, Refusal::None}, {2, 400, false, Refusal::None}, {1, 1, false, Refusal::Share}}},
      {"a second address gets no more than its third",
       {{1, 400, false, Refusal::None}, {2, 401, false, Refusal::Share}}},
      {"three addresses each a quarter leave a quarter free",
       {{1, 300, false, Refusal::None},
        {2, 300, false, Refusal::None},
        {3, 300, false, Refusal::None},
        {4, 240, false, Refusal::None}}},
      {"an address that took more while alone takes no more",
       {{1, 600, false, Refusal::None}, {2, 400, false, Refusal::None}, {1, 1, false, Refusal::Share}}},
      {"the bound holds over shares taken while fewer held",
       {{1, 600, false, Refusal::None},
        {2, 400, false, Refusal::None},
        {3, 200, false, Refusal::None},
        {4, 1, false, Refusal::Bound}}},
      {"the server's own notes pass the bound and take no share",
       {{9, 1500, true, Refusal::None}, {1, 1, false, Refusal::Bound}}},
      {"the server's own notes count no address",
       {{9, 10, true, Refusal::None}, {1, 600, false, Refusal::None}}},
      {"address 0 is an address like any other",
       {{0, 600, false, Refusal::None}, {0, 1, false, Refusal::Share}, {1, 400, false, Refusal::None}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NotesInFlight ledger;
    std::vector<InFlightHold> holds;
    std::uint64_t held = 0;
    for (const Ask& ask : c.asks) {
      InFlightHold hold;
      EXPECT_EQ(ledger.reserve(kBound, ask.origin, ask.bytes, ask.own, hold), ask.expected)
          << "address " << ask.origin << ", " << ask.bytes << " bytes";
      EXPECT_EQ(hold.held(), ask.expected == Refusal::None);
      if (hold.held()) held += ask.bytes;
      holds.push_back(std::move(hold));
    }
    EXPECT_EQ(ledger.held(), held);
    holds.clear();
    EXPECT_EQ(ledger.held(), 0u);
  }
}

TEST(NotesInFlight, WhatANoteHeldGoesBackWithItAndItsGrowthWithIt) {
  NotesInFlight ledger;
  InFlightHold first;
  ASSERT_EQ(ledger.reserve(kBound, 1, 500, false, first), Refusal::None);
  InFlightHold second;
  ASSERT_EQ(ledger.reserve(kBound, 2, 300, false, second), Refusal::None);
  NotesInFlight::Usage usage = ledger.usage(kBound, 1);
  EXPECT_EQ(usage.held, 800u);
  EXPECT_EQ(usage.addressHeld, 500u);
  EXPECT_EQ(usage.addresses, 2u);
  EXPECT_EQ(usage.share, 400u);

  // A body the store failed to keep counts with its note, past any share.
  first.grow(1000);
  EXPECT_EQ(ledger.usage(kBound, 1).addressHeld, 1500u);
  EXPECT_EQ(ledger.held(), 1800u);

  // Moved, it is held once; released, address 1 holds nothing and counts no more.
  InFlightHold moved = std::move(first);
  EXPECT_FALSE(first.held());
  EXPECT_EQ(ledger.held(), 1800u);
  moved.release();
  usage = ledger.usage(kBound, 1);
  EXPECT_EQ(usage.held, 300u);
  EXPECT_EQ(usage.addressHeld, 0u);
  EXPECT_EQ(usage.addresses, 2u);  // address 2, and the one asked about
  InFlightHold again;
  EXPECT_EQ(ledger.reserve(kBound, 1, 400, false, again), Refusal::None);
}

}  // namespace
}  // namespace quorix::server

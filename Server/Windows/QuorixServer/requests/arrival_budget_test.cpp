#include "Server/Windows/QuorixServer/requests/arrival_budget.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace quorix::server {
namespace {

// A budget of 20 bytes beyond an allowance of 10 per connection.
constexpr std::size_t kBound = 20;
constexpr std::size_t kAllowance = 10;

struct Step {
  std::size_t hold;   // which connection
  std::size_t grow;   // bytes more; 0 ends the connection (gives all back)
  bool granted;
};

struct BudgetCase {
  const char* name;
  std::vector<Step> steps;
  std::size_t reserved;  // after the steps
  std::uint64_t refusals;
};

class Budget : public ::testing::TestWithParam<BudgetCase> {};

TEST_P(Budget, ReservesBeyondEachAllowanceUpToTheBound) {
  ArrivalBudget budget(kBound, kAllowance);
  std::array<ArrivalHold, 4> holds = {ArrivalHold(&budget), ArrivalHold(&budget), ArrivalHold(&budget),
                                      ArrivalHold(&budget)};
  for (std::size_t i = 0; i < GetParam().steps.size(); ++i) {
    const Step& step = GetParam().steps[i];
    ArrivalHold& hold = holds[step.hold];
    if (step.grow == 0) {
      hold.release();
      EXPECT_EQ(hold.held(), 0u);
      continue;
    }
    const std::size_t before = hold.held();
    EXPECT_EQ(hold.grow(step.grow), step.granted) << "step " << i;
    EXPECT_EQ(hold.held(), step.granted ? before + step.grow : before) << "step " << i;
  }
  EXPECT_EQ(budget.reserved(), GetParam().reserved);
  EXPECT_EQ(budget.refusals(), GetParam().refusals);
  for (ArrivalHold& hold : holds) hold.release();
  EXPECT_EQ(budget.reserved(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Budget,
    ::testing::Values(
        BudgetCase{"WithinTheAllowanceNothingIsReserved", {{0, 4, true}, {0, 6, true}, {1, 10, true}}, 0, 0},
        BudgetCase{"BeyondTheAllowanceIsReserved", {{0, 8, true}, {0, 7, true}}, 5, 0},
        BudgetCase{"TheWholeBoundMayBeTaken", {{0, 30, true}}, 20, 0},
        BudgetCase{"OneByteBeyondTheBoundIsRefused", {{0, 30, true}, {0, 1, false}, {1, 11, false}, {1, 10, true}},
                   20, 2},
        BudgetCase{"ARefusalCountsNothing", {{0, 25, true}, {1, 21, false}, {1, 9, true}}, 15, 1},
        BudgetCase{"AnEndedConnectionGivesItsShareBack", {{0, 30, true}, {1, 11, false}, {0, 0, true}, {1, 11, true}},
                   1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BudgetRefusal, IsToldOnceUntilTheBudgetWasEmptiedAgain) {
  ArrivalBudget budget(kBound, kAllowance);
  int told = 0;
  budget.onRefusal([&] { ++told; });
  ArrivalHold first(&budget), second(&budget);
  ASSERT_TRUE(first.grow(30));
  EXPECT_FALSE(second.grow(11));
  EXPECT_FALSE(second.grow(11));
  EXPECT_EQ(told, 1);
  first.release();
  ASSERT_TRUE(first.grow(30));
  EXPECT_FALSE(second.grow(11));
  EXPECT_EQ(told, 2);
  EXPECT_EQ(budget.refusals(), 3u);
}

TEST(BudgetRefusal, AHoldWithoutABudgetTakesEverything) {
  ArrivalHold hold;
  EXPECT_TRUE(hold.grow(std::size_t{1} << 40));
  EXPECT_EQ(hold.held(), std::size_t{1} << 40);
}

}  // namespace
}  // namespace quorix::server

#include "Server/Windows/QuorixServer/requests/arriving_choice.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorix::server {
namespace {

using namespace std::chrono_literals;

struct Arriving {
  std::uint32_t address;
  std::chrono::seconds silentFor;
};

struct ChoiceCase {
  const char* name;
  std::vector<Arriving> arriving;
  std::uint32_t newcomer;
  std::size_t closed;  // index into arriving
};

class ArrivingChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ArrivingChoice, ClosesByAddressFirstThenByLongestSilence) {
  const auto now = std::chrono::steady_clock::now();
  std::vector<ArrivingEntry> entries;
  for (const Arriving& each : GetParam().arriving) entries.push_back({each.address, now - each.silentFor});
  EXPECT_EQ(chooseArrivingToClose(entries, GetParam().newcomer), GetParam().closed);
}

constexpr std::uint32_t kPcA = 0xC6120064, kPcB = 0xC6120065, kPcC = 0xC6120066, kPcD = 0xC6120067;

INSTANTIATE_TEST_SUITE_P(
    Cases, ArrivingChoice,
    ::testing::Values(
        ChoiceCase{"TheOnlyOneGoes", {{kPcA, 1s}}, kPcB, 0},
        ChoiceCase{"NoAddressOverItsShareTheLongestSilentGoes", {{kPcA, 2s}, {kPcB, 5s}, {kPcC, 1s}}, kPcD, 1},
        ChoiceCase{"EvenSharesFallBackToTheLongestSilence", {{kPcA, 3s}, {kPcA, 4s}, {kPcB, 9s}}, kPcB, 2},
        // A lone upload that paused longest stays; the crowd's addresses pay.
        ChoiceCase{"ALoneSlowUploadStaysWhileOthersHoldMore",
                   {{kPcB, 30s}, {kPcA, 2s}, {kPcA, 3s}, {kPcA, 1s}, {kPcC, 1s}, {kPcC, 4s}, {kPcC, 2s}},
                   kPcD,
                   5},
        ChoiceCase{"TheNewcomersCrowdedAddressLosesOneOfItsOwn",
                   {{kPcA, 1s}, {kPcA, 2s}, {kPcA, 3s}, {kPcB, 20s}, {kPcC, 1s}, {kPcC, 25s}, {kPcC, 2s}},
                   kPcA,
                   2},
        ChoiceCase{"AnAddressAtItsShareIsLeftAlone", {{kPcA, 9s}, {kPcB, 1s}, {kPcB, 2s}, {kPcB, 3s}}, kPcA, 3},
        ChoiceCase{"TheOnlyAddressMakesRoomForItself", {{kPcA, 1s}, {kPcA, 7s}, {kPcA, 3s}}, kPcA, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorix::server

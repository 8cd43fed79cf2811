#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "collectors.h"
#include "processor_clock.h"
#include "system_facts.h"
#include "testing/fixture_tree.h"
#include "testing/case_names.h"

namespace quorix::hardware {
namespace {

using testing::PrintTo;

using testing::FixtureTree;
using testing::shown;

// Two blocks of a four-processor x86 cpuinfo are enough: every block repeats
// the same description.
std::string x86CpuInfo(int processors) {
  std::string text;
  for (int i = 0; i < processors; ++i) {
    text += "processor\t: " + std::to_string(i) +
            "\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 158\n"
            "model name\t: Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz\nstepping\t: 10\n"
            "cpu MHz\t\t: 3192.001\nflags\t\t: fpu vme tsc\n\n";
  }
  return text;
}

const char* kArmCpuInfo =
    "processor\t: 0\nmodel name\t: ARMv7 Processor rev 4 (v7l)\nBogoMIPS\t: 38.40\n\n"
    "processor\t: 1\nmodel name\t: ARMv7 Processor rev 4 (v7l)\nBogoMIPS\t: 38.40\n\n"
    "Hardware\t: BCM2835\n";

TEST(Processor, SeveralX86Processors) {
  FixtureTree tree;
  tree.write("/proc/cpuinfo", x86CpuInfo(4));
  tree.services.timeStampMHz = 3192;
  ProcessorDetails details{};
  EXPECT_EQ(collectProcessorDetails(tree.root(), &details), 1);
  EXPECT_EQ(shown(details.identifier), "x86 Family 6 Model 158 Stepping 10");
  EXPECT_EQ(shown(details.vendor), "GenuineIntel");
  EXPECT_EQ(shown(details.speed), "3192 MHz");
  EXPECT_EQ(details.numberOfProcessors, 4u);
  releaseProcessorDetails(&details);
  EXPECT_EQ(details.identifier, nullptr);
  EXPECT_EQ(details.speed, nullptr);
  EXPECT_EQ(details.vendor, nullptr);
  releaseProcessorDetails(&details);  // a second release does nothing
}

TEST(Processor, OtherArchitectureNamesItsModelAndHasNoVendor) {
  FixtureTree tree;
  tree.write("/proc/cpuinfo", kArmCpuInfo);
  // No readable time-stamp counter: the kernel's highest frequency counts.
  tree.services.timeStampMHz.reset();
  tree.write("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "1500000\n");
  ProcessorDetails details{};
  EXPECT_EQ(collectProcessorDetails(tree.root(), &details), 1);
  EXPECT_EQ(shown(details.identifier), "ARMv7 Processor rev 4 (v7l)");
  EXPECT_EQ(shown(details.vendor), "");  // a missing field is an empty text
  EXPECT_EQ(shown(details.speed), "1500 MHz");
  EXPECT_EQ(details.numberOfProcessors, 2u);
  releaseProcessorDetails(&details);
}

TEST(Processor, ClockRateFallsBackToCpuInfo) {
  FixtureTree tree;
  tree.write("/proc/cpuinfo", x86CpuInfo(1));
  tree.services.timeStampMHz.reset();
  EXPECT_EQ(readProcessorFacts(tree.root()).clockMHz, 3192u);
}

TEST(Processor, MissingCpuInfoLeavesNullTextsAndCountsOnlineProcessors) {
  FixtureTree tree;
  tree.write("/sys/devices/system/cpu/online", "0-3,6\n");
  ProcessorDetails details{};
  EXPECT_EQ(collectProcessorDetails(tree.root(), &details), 1);
  EXPECT_EQ(details.identifier, nullptr);
  EXPECT_EQ(details.vendor, nullptr);
  EXPECT_EQ(shown(details.speed), "2400 MHz");
  EXPECT_EQ(details.numberOfProcessors, 5u);
  releaseProcessorDetails(&details);
}

TEST(Processor, NothingKnownStillCountsOneProcessor) {
  FixtureTree tree;
  tree.services.timeStampMHz.reset();
  const ProcessorFacts facts = readProcessorFacts(tree.root());
  EXPECT_EQ(facts.processorCount, 1u);
  EXPECT_EQ(facts.clockMHz, 0u);
}

TEST(Processor, ImpossibleRateIsClampedNotNegative) {
  FixtureTree tree;
  tree.write("/proc/cpuinfo", x86CpuInfo(1));
  tree.services.timeStampMHz = 4000000000u;
  ProcessorDetails details{};
  collectProcessorDetails(tree.root(), &details);
  ASSERT_NE(details.speed, nullptr);
  EXPECT_EQ(shown(details.speed), "2147483647 MHz");  // the longest text, 14 characters
  releaseProcessorDetails(&details);
}

// The allocation failing at each step: the export reports 0, what was filled
// stays filled and is released by the Free function.
struct FailureCase {
  const char* name;
  long allocationsBeforeFailure;
  bool speedSet;
  bool identifierSet;
};

class ProcessorAllocationTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ProcessorAllocationTest, ReportsFailure) {
  FixtureTree tree;
  tree.write("/proc/cpuinfo", x86CpuInfo(2));
  ProcessorDetails details{};
  int result = 0;
  {
    const testing::FailingAllocations failing(GetParam().allocationsBeforeFailure);
    result = collectProcessorDetails(tree.root(), &details);
  }
  EXPECT_EQ(result, 0);
  EXPECT_EQ(details.speed != nullptr, GetParam().speedSet);
  EXPECT_EQ(details.identifier != nullptr, GetParam().identifierSet);
  EXPECT_EQ(details.vendor, nullptr);
  EXPECT_EQ(details.numberOfProcessors, 2u);
  releaseProcessorDetails(&details);
}

INSTANTIATE_TEST_SUITE_P(Steps, ProcessorAllocationTest,
                         ::testing::Values(FailureCase{"SpeedText", 0, false, false},
                                           FailureCase{"Identifier", 1, true, false},
                                           FailureCase{"Vendor", 2, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The clock rate is measured by the first caller only, however many threads
// ask at once; every caller gets that one rate.
TEST(ProcessorClock, MeasuredOncePerRunWhoeverAsks) {
  std::atomic<int> measured{0};
  const ClockRateOncePerRun clock([&measured]() -> std::optional<std::uint32_t> {
    return 2000u + static_cast<std::uint32_t>(measured.fetch_add(1));
  });
  EXPECT_EQ(clock.measurements(), 0u);
  std::vector<std::thread> askers;
  std::vector<std::optional<std::uint32_t>> rates(8);
  for (std::size_t i = 0; i < rates.size(); ++i) askers.emplace_back([&, i] { rates[i] = clock.rate(); });
  for (std::thread& asker : askers) asker.join();
  for (const auto& rate : rates) EXPECT_EQ(rate, 2000u);
  EXPECT_EQ(clock.rate(), 2000u);
  EXPECT_EQ(measured.load(), 1);
  EXPECT_EQ(clock.measurements(), 1u);

  const ClockRateOncePerRun noCounter([] { return std::optional<std::uint32_t>(); });
  EXPECT_EQ(noCounter.rate(), std::nullopt);
  EXPECT_EQ(noCounter.rate(), std::nullopt);
  EXPECT_EQ(noCounter.measurements(), 1u);
}

// The processor record of the running system, as every poll collects it:
// the clock is measured for the first record only.
TEST(ProcessorClock, TheRunningSystemsRecordsShareOneMeasurement) {
  std::string speeds[3];
  for (std::string& speed : speeds) {
    ProcessorDetails details{};
    ASSERT_EQ(collectProcessorDetails(SystemRoot::real(), &details), 1);
    speed = shown(details.speed);
    releaseProcessorDetails(&details);
  }
  EXPECT_EQ(speeds[1], speeds[0]);
  EXPECT_EQ(speeds[2], speeds[0]);
  EXPECT_EQ(realProcessorClock().measurements(), 1u);
}

}  // namespace
}  // namespace quorix::hardware

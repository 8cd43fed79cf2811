#include "Server/Windows/QuorixQuery/query_plan.h"

#include "Server/Windows/QuorixQuery/testing/machine_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quorix::query {
namespace {

using testing::BuildQueryBuffer;
using testing::TestQuery;
using M = FilterMember;

struct PlannedStep {
  FilterMember member;
  std::string qualifier;
  bool operator==(const PlannedStep&) const = default;
};

std::ostream& operator<<(std::ostream& out, const PlannedStep& s) {
  return out << static_cast<int>(s.member) << "/" << s.qualifier;
}

std::vector<FilterStep> plan(const TestQuery& q) {
  QueryRequest request;
  EXPECT_EQ(decodeQueryBuffer(BuildQueryBuffer(q), request), QueryBufferError::None);
  return PlanFilterSteps(request);
}

std::vector<PlannedStep> shape(const std::vector<FilterStep>& steps) {
  std::vector<PlannedStep> out;
  for (const FilterStep& s : steps) out.push_back({s.member, s.qualifier.text()});
  return out;
}

struct PlanRow {
  const char* name;
  std::function<void(TestQuery&)> query;
  std::vector<PlannedStep> expected;
};

std::ostream& operator<<(std::ostream& out, const PlanRow& row) { return out << row.name; }

class PlanFilterStepsTest : public ::testing::TestWithParam<PlanRow> {};

TEST_P(PlanFilterStepsTest, RunsTheMembersTheQualifierRulesChoose) {
  TestQuery q;
  GetParam().query(q);
  EXPECT_EQ(shape(plan(q)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PlanFilterStepsTest,
    ::testing::Values(
        PlanRow{"AllStarsRunNothing", [](TestQuery&) {}, {}},
        PlanRow{"EmptyTokenIsApplied", [](TestQuery& q) { q.windowsName = ""; }, {{M::WindowsVersion, "*"}}},
        PlanRow{"ZeroCountsApplyNothing",
                [](TestQuery& q) {
                  q.driveCount = "0";
                  q.printerCount = "256";
                  q.deviceCount = "";
                  q.deviceProblem = "0";
                  q.deviceStatus = "x";
                },
                {}},
        PlanRow{"ClassCountZeroIsApplied", [](TestQuery& q) { q.deviceClassCount = "0"; },
                {{M::DeviceClassCount, "*"}}},
        PlanRow{"DriveTypeAlone", [](TestQuery& q) { q.driveType = "Hard*"; }, {{M::DriveType, "*"}}},
        PlanRow{"DriveTypeTakenByLetter",
                [](TestQuery& q) {
                  q.driveType = "Hard*";
                  q.driveLetter = "c:";
                },
                {{M::DriveLetter, "Hard*"}}},
        PlanRow{"DriveTypeTakenByCount",
                [](TestQuery& q) {
                  q.driveType = "Hard Drive";
                  q.driveCount = "2";
                },
                {{M::DriveCount, "Hard Drive"}}},
        PlanRow{"DriveSizeWithoutTypeApplyNothing",
                [](TestQuery& q) {
                  q.driveTotal = "10";
                  q.driveFree = "5";
                },
                {}},
        PlanRow{"DriveTotalTakesTheTypeAlong",
                [](TestQuery& q) {
                  q.driveType = "Hard*";
                  q.driveTotal = "10";
                },
                {{M::DriveTotalSize, "Hard*"}}},
        PlanRow{"DriveBothSizes",
                [](TestQuery& q) {
                  q.driveType = "Hard*";
                  q.driveTotal = "10";
                  q.driveFree = "5";
                },
                {{M::DriveTotalSize, "Hard*"}, {M::DriveFreeSize, "Hard*"}}},
        PlanRow{"DriveFreeOnlyWithLetter",
                [](TestQuery& q) {
                  q.driveType = "Hard*";
                  q.driveLetter = "c*";
                  q.driveTotal = "0.0";
                  q.driveFree = "5";
                },
                {{M::DriveLetter, "Hard*"}, {M::DriveFreeSize, "Hard*"}}},
        PlanRow{"PrinterTypeAlone", [](TestQuery& q) { q.printerType = "Local"; }, {{M::PrinterType, "*"}}},
        PlanRow{"PrinterTypeNarrowsName",
                [](TestQuery& q) {
                  q.printerType = "Local";
                  q.printerName = "hp*";
                },
                {{M::PrinterName, "Local"}}},
        PlanRow{"PrinterAttributeTakesNoType",
                [](TestQuery& q) {
                  q.printerType = "Local";
                  q.printerAttribute = 0;
                },
                {{M::PrinterAttributeByte, "*"}, {M::PrinterType, "*"}}},
        PlanRow{"PrinterEveryMember",
                [](TestQuery& q) {
                  q.printerType = "Net*";
                  q.printerCount = "2";
                  q.printerName = "a";
                  q.printerPort = "b";
                  q.printerAttribute = 1;
                  q.printerStatus = "c";
                },
                {{M::PrinterCount, "Net*"},
                 {M::PrinterName, "Net*"},
                 {M::PrinterPort, "Net*"},
                 {M::PrinterAttributeByte, "*"},
                 {M::PrinterStatus, "Net*"}}},
        PlanRow{"DeviceClassAlone", [](TestQuery& q) { q.deviceClass = "Net"; }, {{M::DeviceClass, "*"}}},
        PlanRow{"DeviceEveryMember",
                [](TestQuery& q) {
                  q.deviceClass = "Net";
                  q.deviceCount = "1";
                  q.deviceDescription = "a";
                  q.deviceFriendlyName = "b";
                  q.deviceManufacturer = "c";
                  q.deviceProblem = "22";
                  q.deviceStatus = "11";
                },
                {{M::DeviceCount, "Net"},
                 {M::DeviceName, "Net"},
                 {M::DeviceFriendlyName, "Net"},
                 {M::DeviceManufacturer, "Net"},
                 {M::DeviceProblem, "Net"},
                 {M::DeviceStatus, "Net"}}},
        PlanRow{"CriteriaInOrderSoftwareLast",
                [](TestQuery& q) {
                  q.software = {"*", "office*"};
                  q.userName = "bob";
                  q.processorName = "x*";
                  q.upTime = "*days*";
                },
                {{M::ProcessorName, "*"}, {M::UserName, "*"}, {M::UpTime, "*"}, {M::SoftwareName, "*"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlanFilterSteps, ConvertsTheNumbers) {
  TestQuery q;
  q.processorCount = "65537";
  q.memoryMb = "255.99";
  q.buildNumber = "-1";
  q.driveType = "Hard Drive";
  q.driveCount = "300";
  q.driveTotal = "10.02";
  q.driveFree = "10.025";
  const std::vector<FilterStep> steps = plan(q);
  ASSERT_EQ(steps.size(), 6u);
  EXPECT_EQ(static_cast<std::uint16_t>(steps[0].number), 1);  // the low 16 bits of 65537
  EXPECT_EQ(steps[1].memoryMb, 255.99f);
  EXPECT_EQ(steps[2].number, 0xFFFFFFFFu);
  EXPECT_EQ(static_cast<std::uint8_t>(steps[3].number), 44);  // 300 in 8 bits
  EXPECT_EQ(steps[4].hundredths, 1002);
  EXPECT_EQ(steps[5].hundredths, std::nullopt);  // no whole number of hundredths
}

}  // namespace
}  // namespace quorix::query

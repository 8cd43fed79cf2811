#include "quorixquery1.h"

#include "failure_report.h"
#include "numeric_token.h"
#include "record_walks.h"

#include <cerrno>

namespace quorix::query {

FilterOutcome FilterBySoftwareName(const FilterStep& step, const MachineRecord& record) {
  return AnyEntry(record.software, [&](std::string_view name) { return step.pattern.matches(name); });
}

FilterOutcome FilterByDriveCount(const FilterStep& step, const MachineRecord& record) {
  const auto wanted = static_cast<std::uint8_t>(step.number);
  if (step.qualifier.isAny()) return DeclaredCountEquals(record.drives.declared, wanted);
  // The type is compared exactly here, unlike every other drive member.
  return CountOfEntriesEquals(record.drives, wanted,
                              [&](const DriveEntry& drive) { return drive.type == step.qualifier.text(); });
}

FilterOutcome FilterByDriveLetter(const FilterStep& step, const MachineRecord& record) {
  return AnyEntry(record.drives, [&](const DriveEntry& drive) {
    return step.pattern.matches(drive.name) && QualifierHolds(step.qualifier, drive.type);
  });
}

FilterOutcome FilterByDriveTotalSize(const FilterStep& step, const MachineRecord& record) {
  // A typed size that is no whole number of hundredths matches no drive.
  return AnyEntry(record.drives, [&](const DriveEntry& drive) {
    return step.hundredths && RoundUpToHundredths(drive.totalGB) == step.hundredths &&
           QualifierHolds(step.qualifier, drive.type);
  });
}

FilterOutcome FilterByDeviceStatus(const FilterStep& step, const MachineRecord& record) {
  return AnyDevice(record, step.qualifier,
                   [&](const DeviceEntry& device) { return device.status == step.number; });
}

void ReportOpenFailureGroupOne(std::string_view machine, int errorNumber) {
  QUORIX_QUERY_REPORT("\n Can not open the file", errorNumber);
  WriteMachineNameAfterReport(NameForm::AfterColon, machine);
}

void ReportFailedReadGroupOne(std::string_view machine, int errorNumber) {
  QUORIX_QUERY_REPORT("\n Can not read from the file", errorNumber);
  WriteMachineNameAfterReport(NameForm::AfterColon, machine);
}

void ReportAllocationFailureGroupOne() { QUORIX_QUERY_REPORT("Insufficient memory available", ENOMEM); }

}  // namespace quorix::query

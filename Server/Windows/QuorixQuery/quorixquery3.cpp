#include "quorixquery3.h"

#include "failure_report.h"
#include "numeric_token.h"
#include "record_walks.h"

#include <cerrno>

namespace quorix::query {

FilterOutcome FilterByDriveFreeSize(const FilterStep& step, const MachineRecord& record) {
  // A typed size that is no whole number of hundredths matches no drive.
  return AnyEntry(record.drives, [&](const DriveEntry& drive) {
    return step.hundredths && CutToHundredths(drive.freeGB) == step.hundredths &&
           QualifierHolds(step.qualifier, drive.type);
  });
}

FilterOutcome FilterByDriveType(const FilterStep& step, const MachineRecord& record) {
  return AnyEntry(record.drives, [&](const DriveEntry& drive) { return step.pattern.matches(drive.type); });
}

FilterOutcome FilterByUpTime(const FilterStep& step, const MachineRecord& record) {
  if (!record.upTime) return FilterOutcome::Unreadable;
  return step.pattern.matches(*record.upTime) ? FilterOutcome::Pass : FilterOutcome::Fail;
}

FilterOutcome FilterByDeviceClassCount(const FilterStep& step, const MachineRecord& record) {
  return DeclaredCountEquals(record.deviceClasses.declared, static_cast<std::uint8_t>(step.number));
}

FilterOutcome FilterByPrinterCount(const FilterStep& step, const MachineRecord& record) {
  const auto wanted = static_cast<std::uint8_t>(step.number);
  if (step.qualifier.isAny()) return DeclaredCountEquals(record.printers.declared, wanted);
  return CountOfEntriesEquals(record.printers, wanted,
                              [&](const PrinterEntry& p) { return step.qualifier.matches(p.location); });
}

FilterOutcome FilterByPrinterName(const FilterStep& step, const MachineRecord& record) {
  return AnyEntry(record.printers, [&](const PrinterEntry& p) {
    return step.pattern.matches(p.name) && QualifierHolds(step.qualifier, p.location);
  });
}

FilterOutcome FilterByPrinterPort(const FilterStep& step, const MachineRecord& record) {
  return AnyEntry(record.printers, [&](const PrinterEntry& p) {
    return step.pattern.matches(p.port) && QualifierHolds(step.qualifier, p.location);
  });
}

FilterOutcome FilterByPrinterAttributeByte(const FilterStep& step, const MachineRecord& record) {
  const auto wanted = static_cast<std::uint8_t>(step.number);
  return AnyEntry(record.printers, [&](const PrinterEntry& p) { return p.attribute == wanted; });
}

FilterOutcome FilterByPrinterType(const FilterStep& step, const MachineRecord& record) {
  return AnyEntry(record.printers, [&](const PrinterEntry& p) { return step.pattern.matches(p.location); });
}

FilterOutcome FilterByPrinterStatus(const FilterStep& step, const MachineRecord& record) {
  return AnyEntry(record.printers, [&](const PrinterEntry& p) {
    return step.pattern.matches(p.status) && QualifierHolds(step.qualifier, p.location);
  });
}

FilterOutcome FilterByDeviceFriendlyName(const FilterStep& step, const MachineRecord& record) {
  return AnyDevice(record, step.qualifier,
                   [&](const DeviceEntry& device) { return step.pattern.matches(device.friendlyName); });
}

FilterOutcome FilterByDeviceManufacturer(const FilterStep& step, const MachineRecord& record) {
  return AnyDevice(record, step.qualifier,
                   [&](const DeviceEntry& device) { return step.pattern.matches(device.manufacturer); });
}

FilterOutcome FilterByDeviceProblem(const FilterStep& step, const MachineRecord& record) {
  return AnyDevice(record, step.qualifier,
                   [&](const DeviceEntry& device) { return device.problem == step.number; });
}

void ReportOpenFailureGroupThree(FilterMember member, std::string_view machine, int errorNumber) {
  QUORIX_QUERY_REPORT("Error in opening file:", errorNumber);
  // The port member names no machine after this report.
  if (member != FilterMember::PrinterPort) WriteMachineNameAfterReport(NameForm::Bare, machine);
}

void ReportFailedReadGroupThree(int errorNumber) { QUORIX_QUERY_REPORT("Cannot read from the file:", errorNumber); }

void ReportAllocationFailureGroupThree(AllocationSite site) {
  // A new block is a malloc, a larger output block a realloc.
  if (site == AllocationSite::OutputGrow) {
    QUORIX_QUERY_REPORT("Error in realloc:", ENOMEM);
  } else {
    QUORIX_QUERY_REPORT("Error in malloc:", ENOMEM);
  }
}

}  // namespace quorix::query

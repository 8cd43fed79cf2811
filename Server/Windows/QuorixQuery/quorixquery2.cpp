#include "quorixquery2.h"

#include "failure_report.h"
#include "record_walks.h"

namespace quorix::query {

FilterOutcome FilterByProcessorCount(const FilterStep& step, const MachineRecord& record) {
  return MatchScalarNumber(record, ScalarField::ProcessorCount, record.scalars.processorCount,
                           static_cast<std::uint16_t>(step.number));
}

FilterOutcome FilterByMemorySize(const FilterStep& step, const MachineRecord& record) {
  return MatchScalarNumber(record, ScalarField::MemorySize, record.scalars.memoryMB, step.memoryMb);
}

FilterOutcome FilterByWindowsMajorVersion(const FilterStep& step, const MachineRecord& record) {
  return MatchScalarNumber(record, ScalarField::MajorVersion, record.scalars.majorVersion, step.number);
}

FilterOutcome FilterByWindowsMinorVersion(const FilterStep& step, const MachineRecord& record) {
  return MatchScalarNumber(record, ScalarField::MinorVersion, record.scalars.minorVersion, step.number);
}

FilterOutcome FilterByWindowsBuildNumber(const FilterStep& step, const MachineRecord& record) {
  return MatchScalarNumber(record, ScalarField::BuildNumber, record.scalars.buildNumber, step.number);
}

FilterOutcome FilterByDeviceClass(const FilterStep& step, const MachineRecord& record) {
  return AnyEntry(record.deviceClasses,
                  [&](const DeviceClassEntry& c) { return c.name == step.pattern.text(); });
}

FilterOutcome FilterByDeviceCount(const FilterStep& step, const MachineRecord& record) {
  const auto wanted = static_cast<std::uint8_t>(step.number);
  return AnyEntry(record.deviceClasses, [&](const DeviceClassEntry& c) {
    return c.declaredDevices == wanted && QualifierHolds(step.qualifier, c.name);
  });
}

FilterOutcome FilterByDeviceName(const FilterStep& step, const MachineRecord& record) {
  return AnyDevice(record, step.qualifier,
                   [&](const DeviceEntry& device) { return step.pattern.matches(device.deviceDesc); });
}

void ReportOpenFailureGroupTwo(std::string_view machine, int errorNumber) {
  // This group writes the system's text in place of a message.
  QUORIX_QUERY_REPORT(nullptr, errorNumber);
  WriteMachineNameAfterReport(NameForm::AfterColon, machine);
}

void ReportUnreadableGroupTwo(FilterMember member, std::string_view machine, int errorNumber) {
  // Each member of this group has its own text for a field it cannot read;
  // a null text stands for the system's text, and the name follows it.
  const char* text = "Cannot read from the file";
  switch (member) {
    case FilterMember::ProcessorVendor: text = nullptr; break;
    case FilterMember::ProcessorCount: text = "Cannot read from the file "; break;
    case FilterMember::WindowsVersion:
    case FilterMember::WindowsMajorVersion:
    case FilterMember::WindowsMinorVersion:
    case FilterMember::DeviceName: text = "Cannot read the file"; break;
    case FilterMember::DeviceCount: text = "Cannot read the value"; break;
    default: break;
  }
  QUORIX_QUERY_REPORT(text, errorNumber);
  if (text == nullptr) WriteMachineNameAfterReport(NameForm::AfterColon, machine);
}

}  // namespace quorix::query

#include "quorixquery2.h"

#include "failure_report.h"
#include "failed_read.h"
#include "record_walks.h"

#include <cerrno>
#include <span>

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
  return AnyDeviceClass(record, [&](const DeviceClassEntry& c) { return c.name == step.pattern.text(); });
}

FilterOutcome FilterByDeviceCount(const FilterStep& step, const MachineRecord& record) {
  const auto wanted = static_cast<std::uint8_t>(step.number);
  return AnyDeviceClass(record, [&](const DeviceClassEntry& c) {
    return c.declaredDevices == wanted && QualifierHolds(step.qualifier, c.name);
  });
}

FilterOutcome FilterByDeviceName(const FilterStep& step, const MachineRecord& record) {
  return AnyDevice(record, step.qualifier,
                   [&](const DeviceEntry& device) { return step.pattern.matches(device.deviceDesc); });
}

namespace {

// One read check of a member's walk: the field it reads, whether it reads a
// text's length or the field itself, and what it writes when it fails.
// `scalar` 0 stands for every field of the hardware item's first seventeen.
struct CheckRow {
  RecordField field;
  int scalar;
  bool length;
  const char* text;
  bool name;
  int line;
};

// Each row reports from its own line.
#define QX_READ(field, scalar, length, text) {RecordField::field, scalar, length, text, false, __LINE__}
// The system's text in place of a message, with or without the name after it.
#define QX_READ_S(field, scalar, length, name) {RecordField::field, scalar, length, nullptr, name, __LINE__}

constexpr bool kLength = true;
constexpr bool kField = false;

constexpr const char* kReadFromFile = "Cannot read from the file";
constexpr const char* kReadFromFileBlank = "Cannot read from the file ";
constexpr const char* kReadFromFileLower = "cannot read from the file";
constexpr const char* kReadFile = "Cannot read the file";
constexpr const char* kReadFileTwoBlanks = "Cannot  read the file";
constexpr const char* kReadTwoBlanksFile = "Cannot read  the file";
constexpr const char* kReadValue = "Cannot read the value";
constexpr const char* kReadFromValue = "Cannot read from the value";

// The reads of the walks to the fields of criteria 1 to 10: the length of
// each text before the field, then the field (a text's length and bytes, or
// a number).
constexpr CheckRow kProcessorName[] = {
    QX_READ(Scalar, 1, kLength, kReadFromFile),
    QX_READ(Scalar, 1, kField, kReadFromFile),
};
constexpr CheckRow kProcessorSpeed[] = {
    QX_READ(Scalar, 1, kLength, kReadFromFile),
    QX_READ(Scalar, 2, kLength, kReadFromFile),
    QX_READ(Scalar, 2, kField, kReadFromFile),
};
constexpr CheckRow kProcessorVendor[] = {
    QX_READ(Scalar, 1, kLength, kReadFromFile),
    QX_READ(Scalar, 2, kLength, kReadFile),
    QX_READ(Scalar, 3, kLength, kReadValue),
    QX_READ_S(Scalar, 3, kField, false),
};
constexpr CheckRow kProcessorCount[] = {
    QX_READ(Scalar, 1, kLength, kReadValue),
    QX_READ(Scalar, 2, kLength, kReadFromFile),
    QX_READ(Scalar, 3, kLength, kReadValue),
    QX_READ(Scalar, 4, kField, kReadFromFileBlank),
};
constexpr CheckRow kMemorySize[] = {
    QX_READ(Scalar, 1, kLength, kReadFromValue),
    QX_READ(Scalar, 2, kLength, kReadValue),
    QX_READ(Scalar, 3, kLength, kReadValue),
    QX_READ(Scalar, 5, kField, kReadFromFile),
};
constexpr CheckRow kWindowsVersion[] = {
    QX_READ(Scalar, 1, kLength, kReadFromFile),
    QX_READ(Scalar, 2, kLength, kReadFileTwoBlanks),
    QX_READ(Scalar, 3, kLength, kReadFile),
    QX_READ(Scalar, 6, kLength, kReadFile),
    QX_READ(Scalar, 6, kField, kReadFile),
};
constexpr CheckRow kWindowsMajorVersion[] = {
    QX_READ(Scalar, 1, kLength, kReadFile),
    QX_READ(Scalar, 2, kLength, kReadFile),
    QX_READ(Scalar, 3, kLength, kReadFile),
    QX_READ(Scalar, 6, kLength, kReadFile),
    QX_READ(Scalar, 7, kField, kReadFile),
};
constexpr CheckRow kWindowsMinorVersion[] = {
    QX_READ(Scalar, 1, kLength, kReadFile),
    QX_READ(Scalar, 2, kLength, kReadFile),
    QX_READ(Scalar, 3, kLength, kReadFromFile),
    QX_READ(Scalar, 6, kLength, kReadFromFile),
    QX_READ(Scalar, 8, kField, kReadFile),
};
constexpr CheckRow kWindowsBuildNumber[] = {
    QX_READ(Scalar, 1, kLength, kReadFromFile),
    QX_READ(Scalar, 2, kLength, kReadFromFile),
    QX_READ(Scalar, 3, kLength, kReadFromFileLower),
    QX_READ(Scalar, 6, kLength, kReadFromFile),
    QX_READ(Scalar, 9, kField, kReadFromFile),
};
constexpr CheckRow kWindowsAdditionalInfo[] = {
    QX_READ(Scalar, 1, kLength, kReadFromFile),
    QX_READ(Scalar, 2, kLength, kReadFromFile),
    QX_READ(Scalar, 3, kLength, kReadFromFile),
    QX_READ(Scalar, 6, kLength, kReadFromFile),
    QX_READ(Scalar, 10, kLength, kReadFromFileLower),
    QX_READ(Scalar, 10, kField, kReadFromFile),
};

// The reads of the walks through the drives, printers and up time to the
// device classes, then through the classes and their devices.
constexpr CheckRow kDeviceClass[] = {
    QX_READ(Scalar, 0, kLength, kReadFromFile),
    QX_READ(DriveCount, 0, kField, kReadValue),
    QX_READ(DriveName, 0, kLength, kReadFile),
    QX_READ(DriveType, 0, kLength, kReadFile),
    QX_READ(PrinterCount, 0, kField, kReadValue),
    QX_READ(PrinterName, 0, kLength, kReadTwoBlanksFile),
    QX_READ(PrinterPort, 0, kLength, kReadTwoBlanksFile),
    QX_READ(PrinterLocation, 0, kLength, kReadTwoBlanksFile),
    QX_READ(PrinterStatus, 0, kLength, kReadTwoBlanksFile),
    QX_READ(UpTime, 0, kLength, "Cannnot read from the file"),
    QX_READ(DeviceClassCount, 0, kField, kReadValue),
    QX_READ(DeviceClassName, 0, kLength, kReadFromFileLower),
    QX_READ_S(DeviceClassName, 0, kField, false),
    QX_READ(DeviceCount, 0, kField, kReadValue),
    QX_READ(DeviceDescription, 0, kLength, kReadFile),
    QX_READ(DeviceFriendlyName, 0, kLength, kReadFile),
    QX_READ(DeviceManufacturer, 0, kLength, kReadFile),
};
constexpr CheckRow kDeviceCount[] = {
    QX_READ(Scalar, 0, kLength, kReadFromFile),
    QX_READ(DriveCount, 0, kField, kReadValue),
    QX_READ(DriveName, 0, kLength, kReadFile),
    QX_READ(DriveType, 0, kLength, kReadFile),
    QX_READ(PrinterCount, 0, kField, kReadValue),
    QX_READ(PrinterName, 0, kLength, kReadFile),
    QX_READ(PrinterPort, 0, kLength, kReadFile),
    QX_READ(PrinterLocation, 0, kLength, kReadFile),
    QX_READ(PrinterStatus, 0, kLength, kReadFile),
    QX_READ(UpTime, 0, kLength, kReadFromFileBlank),
    QX_READ(DeviceClassCount, 0, kField, kReadValue),
    QX_READ(DeviceClassName, 0, kLength, kReadFromFile),
    QX_READ(DeviceClassName, 0, kField, kReadFile),
    QX_READ(DeviceCount, 0, kField, kReadValue),
    QX_READ(DeviceDescription, 0, kLength, kReadFromFileBlank),
    QX_READ(DeviceFriendlyName, 0, kLength, kReadFromFileBlank),
    QX_READ(DeviceManufacturer, 0, kLength, kReadFromFileBlank),
};
constexpr CheckRow kDeviceName[] = {
    QX_READ(Scalar, 0, kLength, kReadFile),
    QX_READ(DriveCount, 0, kField, kReadFromFile),
    QX_READ(DriveName, 0, kLength, kReadFile),
    QX_READ(DriveType, 0, kLength, kReadFile),
    QX_READ(PrinterCount, 0, kField, kReadFromFile),
    QX_READ(PrinterName, 0, kLength, kReadFile),
    QX_READ(PrinterPort, 0, kLength, kReadFile),
    QX_READ(PrinterLocation, 0, kLength, kReadFile),
    QX_READ(PrinterStatus, 0, kLength, kReadFile),
    QX_READ(UpTime, 0, kLength, "cannot read the file"),
    QX_READ(DeviceClassCount, 0, kField, kReadFromFile),
    QX_READ(DeviceClassName, 0, kLength, kReadFromFile),
    QX_READ(DeviceClassName, 0, kField, kReadFromFile),
    QX_READ(DeviceCount, 0, kField, "Cannot read the"),
    QX_READ(DeviceDescription, 0, kLength, "cannot read the file"),
    QX_READ(DeviceDescription, 0, kField, kReadFile),
    QX_READ(DeviceFriendlyName, 0, kLength, kReadFromFile),
    QX_READ(DeviceManufacturer, 0, kLength, kReadFromFile),
};

#undef QX_READ
#undef QX_READ_S

std::span<const CheckRow> checksOf(FilterMember member) {
  switch (member) {
    case FilterMember::ProcessorName: return kProcessorName;
    case FilterMember::ProcessorSpeed: return kProcessorSpeed;
    case FilterMember::ProcessorVendor: return kProcessorVendor;
    case FilterMember::ProcessorCount: return kProcessorCount;
    case FilterMember::MemorySize: return kMemorySize;
    case FilterMember::WindowsVersion: return kWindowsVersion;
    case FilterMember::WindowsMajorVersion: return kWindowsMajorVersion;
    case FilterMember::WindowsMinorVersion: return kWindowsMinorVersion;
    case FilterMember::WindowsBuildNumber: return kWindowsBuildNumber;
    case FilterMember::WindowsAdditionalInfo: return kWindowsAdditionalInfo;
    case FilterMember::DeviceClass: return kDeviceClass;
    case FilterMember::DeviceCount: return kDeviceCount;
    case FilterMember::DeviceName: return kDeviceName;
    default: return {};
  }
}

}  // namespace

std::optional<CheckText> FindCheckText(FilterMember member, const FailedRead& read) {
  for (const CheckRow& row : checksOf(member)) {
    if (row.field == read.field && row.length == read.length && (row.scalar == 0 || row.scalar == read.scalar)) {
      return CheckText{row.text, row.name, row.line};
    }
  }
  return std::nullopt;
}

void ReportOpenFailureGroupTwo(std::string_view machine, int errorNumber) {
  // This group writes the system's text in place of a message.
  QUORIX_QUERY_REPORT(nullptr, errorNumber);
  WriteMachineNameAfterReport(NameForm::AfterColon, machine);
}

void ReportFailedReadGroupTwo(FilterMember member, std::string_view machine, int errorNumber, const FailedRead& read) {
  // Every read a member's walk can fail at has its row (tested over every
  // cut of a record); the group's most common text stands in otherwise.
  const CheckText check = FindCheckText(member, read).value_or(CheckText{kReadFromFile, false, __LINE__});
  WriteFailureReport(__FILE__, check.line, check.text, errorNumber);
  if (check.name) WriteMachineNameAfterReport(NameForm::AfterColon, machine);
}

void ReportAllocationFailureGroupTwo(AllocationSite site) {
  // The path is a malloc of its own; the record's fields and the output are not.
  if (site == AllocationSite::Path) {
    QUORIX_QUERY_REPORT("Error in malloc:", ENOMEM);
  } else {
    QUORIX_QUERY_REPORT("Insufficient memory available", ENOMEM);
  }
}

}  // namespace quorix::query

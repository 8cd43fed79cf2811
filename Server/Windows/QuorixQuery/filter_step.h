// The members of the FilterMachineList family and one step of a query's
// filter row: which member runs and the values it was given. Each member
// tests one machine record and says whether the machine passes; the scheme
// (filter_machine_list.h) runs the steps of a query over every listed machine.
#pragma once

#include "machine_record.h"
#include "wildcard_pattern.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace quorix::query {

enum class FilterMember : std::uint8_t {
  // Criteria 1 to 17, one field of the hardware item each.
  ProcessorName,
  ProcessorSpeed,
  ProcessorVendor,
  ProcessorCount,
  MemorySize,
  WindowsVersion,
  WindowsMajorVersion,
  WindowsMinorVersion,
  WindowsBuildNumber,
  WindowsAdditionalInfo,
  ProductId,
  ProductKey,
  RegisteredOrganization,
  RegisteredOwner,
  IpAddress,
  ComputerName,
  UserName,
  // Criterion 18, drives.
  DriveCount,
  DriveLetter,
  DriveTotalSize,
  DriveFreeSize,
  DriveType,
  // Criterion 19, printers.
  PrinterCount,
  PrinterName,
  PrinterPort,
  PrinterAttributeByte,
  PrinterType,
  PrinterStatus,
  // Criteria 20 and 21.
  UpTime,
  DeviceClassCount,
  // Criterion 22, devices.
  DeviceClass,
  DeviceCount,
  DeviceName,
  DeviceFriendlyName,
  DeviceManufacturer,
  DeviceProblem,
  DeviceStatus,
  // The software patterns after criterion 22.
  SoftwareName,
};

struct FilterStep {
  FilterMember member = FilterMember::ProcessorName;
  // The member's pattern; for DeviceClass the exact class name.
  WildcardPattern pattern;
  // The drive type, printer type or device class that binds the member's
  // test to the same drive, printer or class; "*" binds nothing. For
  // DriveCount it is compared byte for byte.
  WildcardPattern qualifier;
  // Counts (the member keeps its low 8 or 16 bits), version numbers, codes
  // and the printer attribute byte.
  std::uint32_t number = 0;
  // MemorySize: the single-precision value the field must equal.
  float memoryMb = 0;
  // DriveTotalSize and DriveFreeSize: the size in whole hundredths of a GB;
  // nothing when the typed size is not a whole number of hundredths, which
  // then matches no drive.
  std::optional<std::int64_t> hundredths;
};

enum class FilterOutcome {
  Pass,
  Fail,        // the record was read and does not satisfy the test
  Unreadable,  // the record ends, or is damaged, before the test could be decided
};

// Which of the library's three report groups a member belongs to; it picks
// the texts of the member's failure reports.
enum class ReportGroup { One, Two, Three };

ReportGroup ReportGroupOf(FilterMember member);
// How much of a record the member reads.
RecordNeeds NeedsOf(FilterMember member);
// Runs the member of the step on one record.
FilterOutcome ApplyFilterStep(const FilterStep& step, const MachineRecord& record);

struct FailedRead;

// The member's report, in its group's texts, of a machine file that cannot
// be opened, and of the read of its walk that fails on the machine's record.
void ReportOpenFailure(FilterMember member, std::string_view machine, int errorNumber);
void ReportFailedRead(FilterMember member, std::string_view machine, int errorNumber, const FailedRead& read);

// What a member was allocating when memory ran out.
enum class AllocationSite {
  Path,         // the path of the machine's file
  FieldBuffer,  // room for the record or for a field read from it
  OutputFirst,  // the output's first block
  OutputGrow,   // a larger block for the output
};
// The member's report of a failed allocation, in its group's text.
void ReportAllocationFailure(FilterMember member, AllocationSite site);

}  // namespace quorix::query

#include "filter_step.h"

#include "quorixquery1.h"
#include "quorixquery2.h"
#include "quorixquery3.h"
#include "record_walks.h"

namespace quorix::query {

ReportGroup ReportGroupOf(FilterMember member) {
  switch (member) {
    case FilterMember::ProductId:
    case FilterMember::ProductKey:
    case FilterMember::RegisteredOrganization:
    case FilterMember::RegisteredOwner:
    case FilterMember::IpAddress:
    case FilterMember::ComputerName:
    case FilterMember::UserName:
    case FilterMember::SoftwareName:
    case FilterMember::DriveCount:
    case FilterMember::DriveLetter:
    case FilterMember::DriveTotalSize:
    case FilterMember::DeviceStatus:
      return ReportGroup::One;
    case FilterMember::ProcessorName:
    case FilterMember::ProcessorSpeed:
    case FilterMember::ProcessorVendor:
    case FilterMember::ProcessorCount:
    case FilterMember::MemorySize:
    case FilterMember::WindowsVersion:
    case FilterMember::WindowsMajorVersion:
    case FilterMember::WindowsMinorVersion:
    case FilterMember::WindowsBuildNumber:
    case FilterMember::WindowsAdditionalInfo:
    case FilterMember::DeviceClass:
    case FilterMember::DeviceCount:
    case FilterMember::DeviceName:
      return ReportGroup::Two;
    case FilterMember::DriveFreeSize:
    case FilterMember::DriveType:
    case FilterMember::PrinterCount:
    case FilterMember::PrinterName:
    case FilterMember::PrinterPort:
    case FilterMember::PrinterAttributeByte:
    case FilterMember::PrinterType:
    case FilterMember::PrinterStatus:
    case FilterMember::UpTime:
    case FilterMember::DeviceClassCount:
    case FilterMember::DeviceFriendlyName:
    case FilterMember::DeviceManufacturer:
    case FilterMember::DeviceProblem:
      return ReportGroup::Three;
  }
  return ReportGroup::Three;
}

RecordNeeds NeedsOf(FilterMember member) {
  switch (member) {
    case FilterMember::SoftwareName:
      return {RecordDepth::None, true};
    case FilterMember::DriveCount:
    case FilterMember::DriveLetter:
    case FilterMember::DriveTotalSize:
    case FilterMember::DriveFreeSize:
    case FilterMember::DriveType:
      return {RecordDepth::Drives, false};
    case FilterMember::PrinterCount:
    case FilterMember::PrinterName:
    case FilterMember::PrinterPort:
    case FilterMember::PrinterAttributeByte:
    case FilterMember::PrinterType:
    case FilterMember::PrinterStatus:
      return {RecordDepth::Printers, false};
    case FilterMember::UpTime:
      return {RecordDepth::UpTime, false};
    case FilterMember::DeviceClassCount:
    case FilterMember::DeviceClass:
    case FilterMember::DeviceCount:
    case FilterMember::DeviceName:
    case FilterMember::DeviceFriendlyName:
    case FilterMember::DeviceManufacturer:
    case FilterMember::DeviceProblem:
    case FilterMember::DeviceStatus:
      return {RecordDepth::DeviceClasses, false};
    default:
      return {RecordDepth::ScalarFields, false};
  }
}

namespace {

// The members that match a text field of the hardware item against their
// pattern, and the field each one reads.
std::optional<ScalarField> TextFieldOf(FilterMember member) {
  switch (member) {
    case FilterMember::ProcessorName: return ScalarField::ProcessorIdentifier;
    case FilterMember::ProcessorSpeed: return ScalarField::ProcessorSpeed;
    case FilterMember::ProcessorVendor: return ScalarField::ProcessorVendor;
    case FilterMember::WindowsVersion: return ScalarField::WindowsName;
    case FilterMember::WindowsAdditionalInfo: return ScalarField::ServicePack;
    case FilterMember::ProductId: return ScalarField::ProductId;
    case FilterMember::ProductKey: return ScalarField::ProductKey;
    case FilterMember::RegisteredOrganization: return ScalarField::RegisteredOrganization;
    case FilterMember::RegisteredOwner: return ScalarField::RegisteredOwner;
    case FilterMember::IpAddress: return ScalarField::IpAddress;
    case FilterMember::ComputerName: return ScalarField::ComputerName;
    case FilterMember::UserName: return ScalarField::UserName;
    default: return std::nullopt;
  }
}

}  // namespace

FilterOutcome ApplyFilterStep(const FilterStep& step, const MachineRecord& record) {
  if (const std::optional<ScalarField> field = TextFieldOf(step.member)) {
    return MatchScalarText(record, *field, step.pattern);
  }
  switch (step.member) {
    case FilterMember::ProcessorCount: return FilterByProcessorCount(step, record);
    case FilterMember::MemorySize: return FilterByMemorySize(step, record);
    case FilterMember::WindowsMajorVersion: return FilterByWindowsMajorVersion(step, record);
    case FilterMember::WindowsMinorVersion: return FilterByWindowsMinorVersion(step, record);
    case FilterMember::WindowsBuildNumber: return FilterByWindowsBuildNumber(step, record);
    case FilterMember::DriveCount: return FilterByDriveCount(step, record);
    case FilterMember::DriveLetter: return FilterByDriveLetter(step, record);
    case FilterMember::DriveTotalSize: return FilterByDriveTotalSize(step, record);
    case FilterMember::DriveFreeSize: return FilterByDriveFreeSize(step, record);
    case FilterMember::DriveType: return FilterByDriveType(step, record);
    case FilterMember::PrinterCount: return FilterByPrinterCount(step, record);
    case FilterMember::PrinterName: return FilterByPrinterName(step, record);
    case FilterMember::PrinterPort: return FilterByPrinterPort(step, record);
    case FilterMember::PrinterAttributeByte: return FilterByPrinterAttributeByte(step, record);
    case FilterMember::PrinterType: return FilterByPrinterType(step, record);
    case FilterMember::PrinterStatus: return FilterByPrinterStatus(step, record);
    case FilterMember::UpTime: return FilterByUpTime(step, record);
    case FilterMember::DeviceClassCount: return FilterByDeviceClassCount(step, record);
    case FilterMember::DeviceClass: return FilterByDeviceClass(step, record);
    case FilterMember::DeviceCount: return FilterByDeviceCount(step, record);
    case FilterMember::DeviceName: return FilterByDeviceName(step, record);
    case FilterMember::DeviceFriendlyName: return FilterByDeviceFriendlyName(step, record);
    case FilterMember::DeviceManufacturer: return FilterByDeviceManufacturer(step, record);
    case FilterMember::DeviceProblem: return FilterByDeviceProblem(step, record);
    case FilterMember::DeviceStatus: return FilterByDeviceStatus(step, record);
    case FilterMember::SoftwareName: return FilterBySoftwareName(step, record);
    default: break;  // the text members, matched above
  }
  return FilterOutcome::Unreadable;
}

void ReportOpenFailure(FilterMember member, std::string_view machine, int errorNumber) {
  switch (ReportGroupOf(member)) {
    case ReportGroup::One: ReportOpenFailureGroupOne(machine, errorNumber); return;
    case ReportGroup::Two: ReportOpenFailureGroupTwo(machine, errorNumber); return;
    case ReportGroup::Three: ReportOpenFailureGroupThree(member, machine, errorNumber); return;
  }
}

void ReportFailedRead(FilterMember member, std::string_view machine, int errorNumber, const FailedRead& read) {
  switch (ReportGroupOf(member)) {
    case ReportGroup::One: ReportFailedReadGroupOne(machine, errorNumber); return;
    case ReportGroup::Two: ReportFailedReadGroupTwo(member, machine, errorNumber, read); return;
    case ReportGroup::Three: ReportFailedReadGroupThree(errorNumber); return;
  }
}

void ReportAllocationFailure(FilterMember member, AllocationSite site) {
  switch (ReportGroupOf(member)) {
    case ReportGroup::One: ReportAllocationFailureGroupOne(); return;
    case ReportGroup::Two: ReportAllocationFailureGroupTwo(site); return;
    case ReportGroup::Three: ReportAllocationFailureGroupThree(site); return;
  }
}

}  // namespace quorix::query

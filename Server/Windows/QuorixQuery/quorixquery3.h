// Filter members of the third report group: the free drive size, the drive
// type, the up time, the number of device classes, every printer member, and
// the device friendly name, manufacturer and problem code.
#pragma once

#include "filter_step.h"
#include "machine_record.h"

#include <string_view>

namespace quorix::query {

// A drive whose free size, cut to whole hundredths, equals the size.
FilterOutcome FilterByDriveFreeSize(const FilterStep& step, const MachineRecord& record);
FilterOutcome FilterByDriveType(const FilterStep& step, const MachineRecord& record);
FilterOutcome FilterByUpTime(const FilterStep& step, const MachineRecord& record);
FilterOutcome FilterByDeviceClassCount(const FilterStep& step, const MachineRecord& record);
// With the qualifier "*" the number of printers; otherwise the number of
// printers whose location word matches the qualifier.
FilterOutcome FilterByPrinterCount(const FilterStep& step, const MachineRecord& record);
FilterOutcome FilterByPrinterName(const FilterStep& step, const MachineRecord& record);
FilterOutcome FilterByPrinterPort(const FilterStep& step, const MachineRecord& record);
FilterOutcome FilterByPrinterAttributeByte(const FilterStep& step, const MachineRecord& record);
// A printer whose location word ("Local", "Network" or empty) matches.
FilterOutcome FilterByPrinterType(const FilterStep& step, const MachineRecord& record);
FilterOutcome FilterByPrinterStatus(const FilterStep& step, const MachineRecord& record);
FilterOutcome FilterByDeviceFriendlyName(const FilterStep& step, const MachineRecord& record);
FilterOutcome FilterByDeviceManufacturer(const FilterStep& step, const MachineRecord& record);
FilterOutcome FilterByDeviceProblem(const FilterStep& step, const MachineRecord& record);

// The group's reports; every read has the same text here.
void ReportOpenFailureGroupThree(FilterMember member, std::string_view machine, int errorNumber);
void ReportFailedReadGroupThree(int errorNumber);
void ReportAllocationFailureGroupThree(AllocationSite site);

}  // namespace quorix::query

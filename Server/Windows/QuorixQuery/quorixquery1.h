// Filter members of the first report group: the software names, the drive
// count, drive letter and total drive size, and the device status code. The
// group's text criteria (11 to 17: Windows registration, IP address, computer
// and user name) are the plain field match of filter_step.cpp.
#pragma once

#include "filter_step.h"
#include "machine_record.h"

#include <string_view>

namespace quorix::query {

// Passes when any installed program's name matches.
FilterOutcome FilterBySoftwareName(const FilterStep& step, const MachineRecord& record);
// With the qualifier "*" the number of drives; otherwise the number of drives
// whose type equals the qualifier byte for byte.
FilterOutcome FilterByDriveCount(const FilterStep& step, const MachineRecord& record);
FilterOutcome FilterByDriveLetter(const FilterStep& step, const MachineRecord& record);
// A drive whose total size, rounded up to whole hundredths, equals the size.
FilterOutcome FilterByDriveTotalSize(const FilterStep& step, const MachineRecord& record);
FilterOutcome FilterByDeviceStatus(const FilterStep& step, const MachineRecord& record);

// The group's reports: the machine's file could not be opened, a read of the
// member's walk failed, memory ran out. Every read has the same text here.
void ReportOpenFailureGroupOne(std::string_view machine, int errorNumber);
void ReportFailedReadGroupOne(std::string_view machine, int errorNumber);
void ReportAllocationFailureGroupOne();

}  // namespace quorix::query

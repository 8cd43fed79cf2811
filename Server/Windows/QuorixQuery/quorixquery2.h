// Filter members of the second report group: the numeric criteria among 1
// to 10 (number of processors, memory, Windows version numbers), the device
// class, the number of devices in a class and the device description. The
// group's text criteria (processor, Windows name, service pack) are the plain
// field match of filter_step.cpp.
#pragma once

#include "filter_step.h"
#include "machine_record.h"

#include <string_view>

namespace quorix::query {

// The u16 field equals the low 16 bits of the number.
FilterOutcome FilterByProcessorCount(const FilterStep& step, const MachineRecord& record);
// The f32 field equals the single-precision value exactly.
FilterOutcome FilterByMemorySize(const FilterStep& step, const MachineRecord& record);
FilterOutcome FilterByWindowsMajorVersion(const FilterStep& step, const MachineRecord& record);
FilterOutcome FilterByWindowsMinorVersion(const FilterStep& step, const MachineRecord& record);
FilterOutcome FilterByWindowsBuildNumber(const FilterStep& step, const MachineRecord& record);
// A class whose name equals the value byte for byte (no wildcards, case kept).
FilterOutcome FilterByDeviceClass(const FilterStep& step, const MachineRecord& record);
// A class (whose name holds the qualifier) with exactly that many devices.
FilterOutcome FilterByDeviceCount(const FilterStep& step, const MachineRecord& record);
FilterOutcome FilterByDeviceName(const FilterStep& step, const MachineRecord& record);

void ReportOpenFailureGroupTwo(std::string_view machine, int errorNumber);
void ReportUnreadableGroupTwo(FilterMember member, std::string_view machine, int errorNumber);

}  // namespace quorix::query

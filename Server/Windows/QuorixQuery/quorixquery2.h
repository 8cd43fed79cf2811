// Filter members of the second report group: the numeric criteria among 1
// to 10 (number of processors, memory, Windows version numbers), the device
// class, the number of devices in a class and the device description. The
// group's text criteria (processor, Windows name, service pack) are the plain
// field match of filter_step.cpp.
#pragma once

#include "filter_step.h"
#include "machine_record.h"

#include <optional>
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

struct FailedRead;

// The group's reports. Each read of a member's walk has a text of its own
// (CheckTextOf); a null text stands for the system's text.
void ReportOpenFailureGroupTwo(std::string_view machine, int errorNumber);
void ReportFailedReadGroupTwo(FilterMember member, std::string_view machine, int errorNumber, const FailedRead& read);
void ReportAllocationFailureGroupTwo(AllocationSite site);

// The text a member of this group writes when `read` fails, whether the
// machine's name follows it, and the source line that reports it; nothing
// for a read the member's walk does not make.
struct CheckText {
  const char* text = nullptr;
  bool name = false;
  int line = 0;
};
std::optional<CheckText> FindCheckText(FilterMember member, const FailedRead& read);

}  // namespace quorix::query

#include "filter_machine_list.h"

#include "failed_read.h"
#include "machine_record.h"
#include "machine_record_file.h"

#include <algorithm>
#include <cerrno>
#include <new>

namespace quorix::query {
namespace {

RecordNeeds needsOfSteps(std::span<const FilterStep> steps) {
  RecordNeeds needs;
  for (const FilterStep& step : steps) {
    const RecordNeeds one = NeedsOf(step.member);
    needs.hardware = std::max(needs.hardware, one.hardware);
    needs.software = needs.software || one.software;
  }
  return needs;
}

// Which member was allocating what, for the report if memory runs out. The
// file is read and decoded once for all steps, on behalf of the first step,
// the member that opens it first; the output is the last step's.
struct AllocationPoint {
  FilterMember member = FilterMember::ProcessorName;
  AllocationSite site = AllocationSite::FieldBuffer;
};

// Reads, decodes and tests one machine; reports why it cannot pass when its
// record cannot be read as far as a step's walk goes.
class MachineTester {
 public:
  MachineTester(std::string_view folder, std::span<const FilterStep> steps, AllocationPoint& at,
                std::string& skipped)
      : folder_(folder), steps_(steps), needs_(needsOfSteps(steps)), at_(at), skipped_(skipped) {}

  bool passes(std::string_view machine) {
    if (steps_.empty()) return true;
    at_ = {steps_.front().member, AllocationSite::Path};
    int errorNumber = 0;
    const char* damage = kSkippedDamaged;
    switch (ReadMachineRecordFile(folder_, machine, file_, errorNumber)) {
      case RecordFileResult::Ok:
        at_.site = AllocationSite::FieldBuffer;
        DecodeMachineRecord(file_.bytes(), needs_, record_);
        errorNumber = ENODATA;  // a read that meets the end of the record
        break;
      case RecordFileResult::ReadFailed:
        // Opened but unreadable: the first read of the walk fails, with the
        // system's error.
        at_.site = AllocationSite::FieldBuffer;
        DecodeMachineRecord({}, needs_, record_);
        damage = kSkippedUnreadable;
        break;
      case RecordFileResult::BadName:
      case RecordFileResult::OpenFailed:
        // The first step is the member that opens the file first.
        ReportOpenFailure(steps_.front().member, machine, errorNumber);
        skip(machine, kSkippedUnreadable);
        return false;
    }
    for (const FilterStep& step : steps_) {
      at_ = {step.member, AllocationSite::FieldBuffer};
      switch (ApplyFilterStep(step, record_)) {
        case FilterOutcome::Pass:
          continue;
        case FilterOutcome::Fail:
          return false;
        case FilterOutcome::Unreadable:
          // Only a read the member's walk makes can fail it; damage its walk
          // only seeks past leaves the machine simply not passing (it is
          // still listed as skipped: its record is not whole).
          if (const std::optional<FailedRead> read = FirstFailedRead(step, record_)) {
            ReportFailedRead(step.member, machine, errorNumber, *read);
          }
          skip(machine, damage);
          return false;
      }
    }
    return true;
  }

 private:
  void skip(std::string_view machine, const char* why) {
    skipped_.append(machine);
    skipped_.append(": ");
    skipped_.append(why);
    skipped_.push_back('\n');
  }

  std::string_view folder_;
  std::span<const FilterStep> steps_;
  RecordNeeds needs_;
  AllocationPoint& at_;
  std::string& skipped_;
  RecordFileBuffer file_;
  MachineRecord record_;
};

}  // namespace

FilterListResult FilterMachineList(std::string_view folder, std::string_view machineList,
                                   std::span<const FilterStep> steps, std::string& out, std::string& skipped) {
  out.clear();
  skipped.clear();
  AllocationPoint at;
  if (!steps.empty()) at.member = steps.front().member;
  try {
    MachineTester tester(folder, steps, at, skipped);
    bool first = true;
    std::size_t position = 0;
    while (position < machineList.size()) {
      std::size_t end = machineList.find(';', position);
      if (end == std::string_view::npos) end = machineList.size();
      const std::string_view machine = machineList.substr(position, end - position);
      position = end + 1;
      if (!tester.passes(machine)) continue;
      if (!steps.empty()) at = {steps.back().member, first ? AllocationSite::OutputFirst : AllocationSite::OutputGrow};
      if (!first) out.push_back(';');
      out.append(machine);
      first = false;
    }
  } catch (const std::bad_alloc&) {
    if (steps.empty()) throw;
    ReportAllocationFailure(at.member, at.site);
    out.clear();
    skipped.clear();
    return FilterListResult::OutOfMemory;
  }
  return FilterListResult::Ok;
}

}  // namespace quorix::query

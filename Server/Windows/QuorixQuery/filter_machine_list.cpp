#include "filter_machine_list.h"

#include "machine_record.h"
#include "machine_record_file.h"

#include <algorithm>
#include <cerrno>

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

// Reads, decodes and tests one machine; reports why it cannot pass when its
// record cannot be read far enough.
class MachineTester {
 public:
  MachineTester(std::string_view folder, std::span<const FilterStep> steps, std::string& skipped)
      : folder_(folder), steps_(steps), needs_(needsOfSteps(steps)), skipped_(skipped) {}

  bool passes(std::string_view machine) {
    if (steps_.empty()) return true;
    int errorNumber = 0;
    if (ReadMachineRecordFile(folder_, machine, file_, errorNumber) != RecordFileResult::Ok) {
      // The first step is the member that opens the file first.
      ReportOpenFailure(steps_.front().member, machine, errorNumber);
      skip(machine, kSkippedUnreadable);
      return false;
    }
    DecodeMachineRecord(file_.bytes(), needs_, record_);
    for (const FilterStep& step : steps_) {
      switch (ApplyFilterStep(step, record_)) {
        case FilterOutcome::Pass:
          continue;
        case FilterOutcome::Fail:
          return false;
        case FilterOutcome::Unreadable:
          ReportUnreadableRecord(step.member, machine, ENODATA);
          skip(machine, kSkippedDamaged);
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
  std::string& skipped_;
  RecordFileBuffer file_;
  MachineRecord record_;
};

}  // namespace

void FilterMachineList(std::string_view folder, std::string_view machineList,
                       std::span<const FilterStep> steps, std::string& out, std::string& skipped) {
  out.clear();
  skipped.clear();
  MachineTester tester(folder, steps, skipped);
  bool first = true;
  std::size_t position = 0;
  while (position < machineList.size()) {
    std::size_t end = machineList.find(';', position);
    if (end == std::string_view::npos) end = machineList.size();
    const std::string_view machine = machineList.substr(position, end - position);
    position = end + 1;
    if (!tester.passes(machine)) continue;
    if (!first) out.push_back(';');
    out.append(machine);
    first = false;
  }
}

}  // namespace quorix::query

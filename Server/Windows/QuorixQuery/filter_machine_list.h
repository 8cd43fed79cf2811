// FilterMachineList: the one scheme every filter member runs in. The list
// of machines is walked once; each machine's record file is read once and
// decoded as far as the query needs, and the query's steps are applied to it
// in order until one does not pass. The result is what running the steps
// one after the other, each over the list the previous one left, gives: the
// names of the machines that pass every step, in list order, duplicates kept.
//
// A machine whose file is missing, cannot be read, or ends or is damaged
// before a step's field does not pass; the member concerned reports it in
// its group's texts (the text of the read of its walk that fails, see
// failed_read.h) and the walk goes on with the next machine. One damaged or
// half-written file never fails the whole query; running out of memory does.
//
// List positions and lengths are full width: a list may hold any number of
// names, each ending at the next ";" or at the end of the text. A trailing ";"
// ends the list like the end of the text; an empty name names no file.
#pragma once

#include "filter_step.h"

#include <span>
#include <string>
#include <string_view>

namespace quorix::query {

enum class FilterListResult {
  Ok,
  OutOfMemory,  // reported by the member that was allocating; `out` and `skipped` are empty
};

// Writes into `out` (replacing what it held) the names of the machines of
// `machineList` that pass every step of `steps`, joined by ";" without a
// trailing ";"; the empty text when none passes or the list is empty. With
// no step every listed name passes and no file is read; only then can it
// throw (std::bad_alloc), there being no member to report. Into `skipped`
// (replacing what it held) goes one line "<name>: <why>\n" per machine
// whose record could not be read far enough.
[[nodiscard]] FilterListResult FilterMachineList(std::string_view folder, std::string_view machineList,
                                                 std::span<const FilterStep> steps, std::string& out,
                                                 std::string& skipped);

// The reasons a skipped machine is listed with.
inline constexpr const char* kSkippedUnreadable = "record file missing or unreadable";
inline constexpr const char* kSkippedDamaged = "record file damaged";

}  // namespace quorix::query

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
  OutOfMemory,  // reported by the member that was allocating; `out` is empty
};

// Writes into `out` (replacing what it held) the names of the machines of
// `machineList` that pass every step of `steps`, joined by ";" without a
// trailing ";"; the empty text when none passes or the list is empty. With
// no step every listed name passes and no file is read; only then can it
// throw (std::bad_alloc), there being no member to report.
[[nodiscard]] FilterListResult FilterMachineList(std::string_view folder, std::string_view machineList,
                                                 std::span<const FilterStep> steps, std::string& out);

}  // namespace quorix::query

// Which filter members a query runs, with which values and in which order.
//
// Criteria 1 to 22 in order, then the software patterns. A one-token
// criterion runs its member unless the token is "*". The drive, printer and
// device criteria each have a qualifier (drive type, printer type, device
// class) that narrows their other sub-criteria to drives, printers or
// classes of that kind; each sub-criterion that runs while the qualifier is
// given takes it along, and when none did, the qualifier runs as a filter of
// its own. Counts of 0, sizes of 0 and device codes of 0 apply nothing.
#pragma once

#include "Common/query_buffer.h"
#include "filter_step.h"

#include <vector>

namespace quorix::query {

// The steps of the query, in the order they run; empty when the query
// applies nothing.
std::vector<FilterStep> PlanFilterSteps(const QueryRequest& request);

}  // namespace quorix::query

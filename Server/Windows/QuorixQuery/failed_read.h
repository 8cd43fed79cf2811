// Which read of a filter member's walk over a record file meets the end of
// the record first.
//
// A member walks its machine's file from the start to its own field: it
// reads every text's u16 length, reads the fields it tests and passes every
// other byte with a forward seek. A seek past the end is no failure by
// itself (the file just ends there), so a forward seek never fails: the
// first read that wants bytes the file does not hold is the one that fails,
// and that read picks the member's report. A damaged record whose missing
// bytes the member only seeks past, with no read after them in its walk,
// makes no read fail: the machine just does not pass.
//
// The record is decoded once, by the one reader; where that reader stopped
// (MachineRecord::hardwareStop, softwareStop) and the counts read before it
// are all this needs: every field before the stop lies wholly inside the
// record, and every read after the stop's field starts past its end.
#pragma once

#include "filter_step.h"
#include "machine_record.h"

#include <optional>

namespace quorix::query {

// One read of a walk: the field it reads, and whether it reads the u16
// length of a text or the field itself (a text's bytes, or a number).
struct FailedRead {
  RecordField field = RecordField::Scalar;
  int scalar = 1;  // Scalar: the field number
  bool length = false;

  bool operator==(const FailedRead&) const = default;
};

// The first read of the step's member that fails on `record`; nothing when
// the member's walk meets no failing read (or the record was decoded whole).
std::optional<FailedRead> FirstFailedRead(const FilterStep& step, const MachineRecord& record);

}  // namespace quorix::query

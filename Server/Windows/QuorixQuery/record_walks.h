// The walks the filter members share: a text field, and "some drive /
// printer / class / device passes". A walk passes at the first entry that
// passes, so damage after that entry does not matter; when none passes it
// fails if the whole list was read and is unreadable otherwise.
#pragma once

#include "filter_step.h"
#include "machine_record.h"
#include "wildcard_pattern.h"

#include <string_view>

namespace quorix::query {

inline FilterOutcome MatchScalarText(const MachineRecord& record, ScalarField field,
                                     const WildcardPattern& pattern) {
  if (!record.hasField(field)) return FilterOutcome::Unreadable;
  return pattern.matches(record.text(field)) ? FilterOutcome::Pass : FilterOutcome::Fail;
}

template <class Number>
FilterOutcome MatchScalarNumber(const MachineRecord& record, ScalarField field, Number stored,
                                Number wanted) {
  if (!record.hasField(field)) return FilterOutcome::Unreadable;
  return stored == wanted ? FilterOutcome::Pass : FilterOutcome::Fail;
}

// A qualifier of "*" binds nothing; any other text must match.
inline bool QualifierHolds(const WildcardPattern& qualifier, std::string_view text) {
  return qualifier.isAny() || qualifier.matches(text);
}

template <class Entry, class Count, class Test>
FilterOutcome AnyEntry(const CountedList<Entry, Count>& list, Test test) {
  for (const Entry& entry : list.entries) {
    if (test(entry)) return FilterOutcome::Pass;
  }
  return list.complete() ? FilterOutcome::Fail : FilterOutcome::Unreadable;
}

// Some device of a class whose name holds the qualifier passes `test`.
template <class Test>
FilterOutcome AnyDevice(const MachineRecord& record, const WildcardPattern& classQualifier, Test test) {
  for (const DeviceClassEntry& deviceClass : record.deviceClasses.entries) {
    if (!QualifierHolds(classQualifier, deviceClass.name)) continue;
    for (std::size_t i = 0; i < deviceClass.devicesRead; ++i) {
      if (test(record.devices[deviceClass.firstDevice + i])) return FilterOutcome::Pass;
    }
  }
  return record.allDevicesRead() ? FilterOutcome::Fail : FilterOutcome::Unreadable;
}

// Some device class passes `test`. A class that does not pass has its
// devices walked over, so the answer "none" needs every device read too.
template <class Test>
FilterOutcome AnyDeviceClass(const MachineRecord& record, Test test) {
  for (const DeviceClassEntry& deviceClass : record.deviceClasses.entries) {
    if (test(deviceClass)) return FilterOutcome::Pass;
  }
  return record.allDevicesRead() ? FilterOutcome::Fail : FilterOutcome::Unreadable;
}

// A count of entries that is known only once the whole list was read.
template <class Entry, class Count, class Test>
FilterOutcome CountOfEntriesEquals(const CountedList<Entry, Count>& list, std::uint8_t wanted, Test test) {
  if (!list.complete()) return FilterOutcome::Unreadable;
  std::uint8_t count = 0;  // kept in 8 bits, like the count it is compared with
  for (const Entry& entry : list.entries) {
    if (test(entry)) ++count;
  }
  return count == wanted ? FilterOutcome::Pass : FilterOutcome::Fail;
}

// A count read from the record itself.
template <class Count>
FilterOutcome DeclaredCountEquals(const std::optional<Count>& declared, std::uint8_t wanted) {
  if (!declared) return FilterOutcome::Unreadable;
  return *declared == wanted ? FilterOutcome::Pass : FilterOutcome::Fail;
}

}  // namespace quorix::query

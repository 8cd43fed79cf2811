#include "failed_read.h"

namespace quorix::query {
namespace {

bool isTextScalar(int field) {
  const auto f = static_cast<ScalarField>(field);
  return f != ScalarField::ProcessorCount && f != ScalarField::MemorySize && f != ScalarField::MajorVersion &&
         f != ScalarField::MinorVersion && f != ScalarField::BuildNumber;
}

bool isText(const RecordPlace& place) {
  switch (place.field) {
    case RecordField::Scalar: return isTextScalar(place.scalar);
    case RecordField::DriveName:
    case RecordField::DriveType:
    case RecordField::PrinterName:
    case RecordField::PrinterPort:
    case RecordField::PrinterLocation:
    case RecordField::PrinterStatus:
    case RecordField::UpTime:
    case RecordField::DeviceClassName:
    case RecordField::DeviceDescription:
    case RecordField::DeviceFriendlyName:
    case RecordField::DeviceManufacturer:
    case RecordField::ProgramName: return true;
    default: return false;
  }
}

// The hardware field a member of criteria 1 to 17 tests.
int scalarFieldOf(FilterMember member) {
  const int index = static_cast<int>(member) - static_cast<int>(FilterMember::ProcessorName);
  return member <= FilterMember::UserName ? index + 1 : 0;
}

// The last field of the member's walk: it reads nothing after it.
RecordPlace walkEndOf(const FilterStep& step) {
  const FilterMember m = step.member;
  if (const int field = scalarFieldOf(m); field != 0) return {RecordField::Scalar, field};
  switch (m) {
    case FilterMember::DriveCount:
      return {step.qualifier.isAny() ? RecordField::DriveCount : RecordField::DriveType};
    case FilterMember::DriveLetter:
    case FilterMember::DriveTotalSize:
    case FilterMember::DriveFreeSize:
    case FilterMember::DriveType: return {RecordField::DriveType};
    case FilterMember::PrinterCount:
      return {step.qualifier.isAny() ? RecordField::PrinterCount : RecordField::PrinterStatus};
    case FilterMember::PrinterName:
    case FilterMember::PrinterPort:
    case FilterMember::PrinterAttributeByte:
    case FilterMember::PrinterType:
    case FilterMember::PrinterStatus: return {RecordField::PrinterStatus};
    case FilterMember::UpTime: return {RecordField::UpTime};
    case FilterMember::DeviceClassCount: return {RecordField::DeviceClassCount};
    case FilterMember::SoftwareName: return {RecordField::ProgramName};
    default: return {RecordField::DeviceStatus};  // the device members
  }
}

bool withinWalk(const RecordPlace& place, const RecordPlace& end) {
  if (place.field == RecordField::End) return false;
  if (place.field != end.field) return place.field < end.field;
  return place.field != RecordField::Scalar || place.scalar <= end.scalar;
}

// Whether the member reads the field itself rather than seeking past it (a
// text's length is read either way).
bool readsField(const FilterStep& step, RecordField field, int scalar) {
  const FilterMember m = step.member;
  const bool typed = !step.qualifier.isAny();
  switch (field) {
    case RecordField::Scalar: return scalarFieldOf(m) == scalar;
    case RecordField::DriveCount:
    case RecordField::PrinterCount:
    case RecordField::DeviceClassCount:
    case RecordField::DeviceCount:
    case RecordField::ProgramCount: return true;
    case RecordField::DriveName: return m == FilterMember::DriveLetter;
    case RecordField::DriveTotalSize: return m == FilterMember::DriveTotalSize;
    case RecordField::DriveFreeSize: return m == FilterMember::DriveFreeSize;
    case RecordField::DriveType:
      return m == FilterMember::DriveType || m == FilterMember::DriveTotalSize || m == FilterMember::DriveFreeSize ||
             ((m == FilterMember::DriveCount || m == FilterMember::DriveLetter) && typed);
    case RecordField::PrinterName: return m == FilterMember::PrinterName;
    case RecordField::PrinterPort: return m == FilterMember::PrinterPort;
    case RecordField::PrinterAttribute: return m == FilterMember::PrinterAttributeByte;
    case RecordField::PrinterLocation:
      return m == FilterMember::PrinterName || m == FilterMember::PrinterPort || m == FilterMember::PrinterType ||
             m == FilterMember::PrinterStatus || (m == FilterMember::PrinterCount && typed);
    case RecordField::PrinterStatus: return m == FilterMember::PrinterStatus;
    case RecordField::UpTime: return m == FilterMember::UpTime;
    case RecordField::DeviceClassName: return m != FilterMember::DeviceStatus || typed;
    case RecordField::DeviceDescription: return m == FilterMember::DeviceName;
    case RecordField::DeviceFriendlyName: return m == FilterMember::DeviceFriendlyName;
    case RecordField::DeviceManufacturer: return m == FilterMember::DeviceManufacturer;
    case RecordField::DeviceProblem: return m == FilterMember::DeviceProblem;
    case RecordField::DeviceStatus: return m == FilterMember::DeviceStatus;
    case RecordField::ProgramName: return true;
    case RecordField::End: return false;
  }
  return false;
}

RecordField after(RecordField field) { return static_cast<RecordField>(static_cast<int>(field) + 1); }

// The class after `entry`, or the end of the walk.
RecordPlace nextClass(std::size_t entry, const MachineRecord& record) {
  if (entry + 1 < record.deviceClasses.declared.value_or(0)) return {RecordField::DeviceClassName, 1, entry + 1};
  return {RecordField::End};
}

// The field after `place` in the record, from the counts read before it.
RecordPlace nextPlace(const RecordPlace& place, const MachineRecord& record) {
  const std::size_t entry = place.entry;
  switch (place.field) {
    case RecordField::Scalar:
      if (place.scalar < kScalarFieldCount) return {RecordField::Scalar, place.scalar + 1};
      return {RecordField::DriveCount};
    case RecordField::DriveCount:
      return {record.drives.declared.value_or(0) > 0 ? RecordField::DriveName : RecordField::PrinterCount};
    case RecordField::DriveType:
      if (entry + 1 < record.drives.declared.value_or(0)) return {RecordField::DriveName, 1, entry + 1};
      return {RecordField::PrinterCount};
    case RecordField::PrinterCount:
      return {record.printers.declared.value_or(0) > 0 ? RecordField::PrinterName : RecordField::UpTime};
    case RecordField::PrinterStatus:
      if (entry + 1 < record.printers.declared.value_or(0)) return {RecordField::PrinterName, 1, entry + 1};
      return {RecordField::UpTime};
    case RecordField::DeviceClassCount:
      if (record.deviceClasses.declared.value_or(0) > 0) return {RecordField::DeviceClassName, 1, 0};
      return {RecordField::End};
    case RecordField::DeviceCount:
      // Only asked after a count that was read: the class's entry holds it.
      if (entry < record.deviceClasses.entries.size() && record.deviceClasses.entries[entry].declaredDevices > 0) {
        return {RecordField::DeviceDescription, 1, entry, 0};
      }
      return nextClass(entry, record);
    case RecordField::DeviceStatus:
      if (entry < record.deviceClasses.entries.size() &&
          place.device + 1 < record.deviceClasses.entries[entry].declaredDevices) {
        return {RecordField::DeviceDescription, 1, entry, place.device + 1};
      }
      return nextClass(entry, record);
    case RecordField::ProgramCount:
      return {record.software.declared.value_or(0) > 0 ? RecordField::ProgramName : RecordField::End};
    case RecordField::ProgramName:
      if (entry + 1 < record.software.declared.value_or(0)) return {RecordField::ProgramName, 1, entry + 1};
      return {RecordField::End};
    case RecordField::End: return {RecordField::End};
    default: {
      // The next field of the same entry.
      RecordPlace next = place;
      next.field = after(place.field);
      return next;
    }
  }
}

}  // namespace

std::optional<FailedRead> FirstFailedRead(const FilterStep& step, const MachineRecord& record) {
  const bool software = step.member == FilterMember::SoftwareName;
  const std::optional<RecordStop>& stop = software ? record.softwareStop : record.hardwareStop;
  if (!stop) return std::nullopt;
  const RecordPlace end = walkEndOf(step);
  RecordPlace place = stop->place;
  if (!withinWalk(place, end)) return std::nullopt;
  // The field that ran out: a text's length is read first.
  if (isText(place) && stop->bytesLeft < 2) return FailedRead{place.field, place.scalar, true};
  if (readsField(step, place.field, place.scalar)) {
    // A program name cut short ends the software walk without a failure.
    if (place.field == RecordField::ProgramName) return std::nullopt;
    return FailedRead{place.field, place.scalar, false};
  }
  // The member seeks past it; its next read starts beyond the end. The walk
  // moves on only past fields it seeks over, so a count it needs was read.
  for (place = nextPlace(place, record); withinWalk(place, end); place = nextPlace(place, record)) {
    if (isText(place)) return FailedRead{place.field, place.scalar, true};
    if (readsField(step, place.field, place.scalar)) return FailedRead{place.field, place.scalar, false};
  }
  return std::nullopt;
}

}  // namespace quorix::query

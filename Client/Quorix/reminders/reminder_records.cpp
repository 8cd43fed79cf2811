#include "Client/Quorix/reminders/reminder_records.h"

#include "Common/byte_codec.h"

namespace quorix::reminders {
namespace {

// Reads fields in order and remembers the first failure; later reads are
// skipped once one failed.
class FieldReader {
 public:
  explicit FieldReader(ByteReader& in) : in_(in) {}
  void u8(std::uint8_t& out) { if (ok_) ok_ = in_.readU8(out) == DecodeError::None; }
  void u16(std::uint16_t& out) { if (ok_) ok_ = in_.readU16(out) == DecodeError::None; }
  void u32(std::uint32_t& out) { if (ok_) ok_ = in_.readU32(out) == DecodeError::None; }
  void text(std::string& out) { if (ok_) ok_ = in_.readString16(out) == DecodeError::None; }
  void time(SystemTime& out) { if (ok_) ok_ = readSystemTime(in_, out) == DecodeError::None; }
  bool ok() const { return ok_; }

 private:
  ByteReader& in_;
  bool ok_ = true;
};

void writeRule(ByteWriter& out, const RecurrenceRule& rule) {
  out.writeU8(rule.enabled);
  out.writeU16(rule.pattern);
  out.writeU16(rule.interval);
  out.writeBytes(rule.weekdays.data(), rule.weekdays.size());
  out.writeU16(rule.monthMode);
  out.writeU16(rule.dayOfMonth);
  out.writeU16(rule.dayMonth);
  out.writeU16(rule.ordinal);
  out.writeU16(rule.ordinalDay);
  out.writeU16(rule.ordinalMonth);
  out.writeU16(rule.endKind);
  out.writeU16(rule.endCount);
  writeSystemTime(out, rule.endDate);
}

void readRule(FieldReader& in, RecurrenceRule& rule) {
  in.u8(rule.enabled);
  in.u16(rule.pattern);
  in.u16(rule.interval);
  for (std::uint8_t& flag : rule.weekdays) in.u8(flag);
  in.u16(rule.monthMode);
  in.u16(rule.dayOfMonth);
  in.u16(rule.dayMonth);
  in.u16(rule.ordinal);
  in.u16(rule.ordinalDay);
  in.u16(rule.ordinalMonth);
  in.u16(rule.endKind);
  in.u16(rule.endCount);
  in.time(rule.endDate);
}

// A reader positioned at offset, or none when offset lies past the end.
bool startAt(ByteReader& in, std::size_t offset) { return in.skip(offset) == DecodeError::None; }

}  // namespace

bool sameStoredFields(const ReminderRecord& a, const ReminderRecord& b) {
  ReminderRecord left = a;
  left.typeName = b.typeName;
  left.fireTime = b.fireTime;
  return left == b;
}

std::size_t packedSize(const ReminderTypeRecord& type) { return kTypeRecordFixedBytes + type.name.size(); }

std::size_t packedSize(const ReminderRecord& reminder) {
  return kReminderRecordFixedBytes + reminder.name.size() + reminder.note.size();
}

RecordCodecResult WriteTypeRecord(const ReminderTypeRecord& type, std::vector<std::uint8_t>& out) {
  out.clear();
  if (packedSize(type) > kMaxPackedRecordBytes) return RecordCodecResult::TooLarge;
  ByteWriter writer;
  writer.writeU16(type.id);
  writer.writeU16(type.reserved1);
  writer.writeU16(type.reserved2);
  writer.writeU32(type.reserved3);
  if (!writer.writeString16(type.name)) return RecordCodecResult::TooLarge;
  out = writer.take();
  return RecordCodecResult::Ok;
}

RecordCodecResult WriteReminderRecord(const ReminderRecord& reminder, std::vector<std::uint8_t>& out) {
  out.clear();
  if (packedSize(reminder) > kMaxPackedRecordBytes) return RecordCodecResult::TooLarge;
  ByteWriter writer;
  writer.writeU32(reminder.id);
  writer.writeU16(reminder.reserved1);
  writer.writeU16(reminder.reserved2);
  writer.writeU32(reminder.reserved3);
  if (!writer.writeString16(reminder.name) || !writer.writeString16(reminder.note)) {
    return RecordCodecResult::TooLarge;
  }
  writeSystemTime(writer, reminder.start);
  writer.writeU16(reminder.advanceAmount);
  writer.writeU16(reminder.advanceUnit);
  writer.writeU16(reminder.durationAmount);
  writer.writeU16(reminder.durationUnit);
  writer.writeU8(reminder.skipAfterDuration);
  writer.writeU8(reminder.hasLastOccurrence);
  writeSystemTime(writer, reminder.lastOccurrence);
  writer.writeU16(reminder.occurrenceCount);
  writer.writeU8(reminder.hasFired);
  writeRule(writer, reminder.recurrence);
  writer.writeU8(reminder.action.show);
  writer.writeU8(reminder.action.beep);
  out = writer.take();
  return RecordCodecResult::Ok;
}

RecordCodecResult ReadTypeRecord(std::span<const std::uint8_t> bytes, ReminderTypeRecord& out, std::size_t& offset) {
  ByteReader reader(bytes);
  if (!startAt(reader, offset)) return RecordCodecResult::Truncated;
  ReminderTypeRecord type;
  FieldReader in(reader);
  in.u16(type.id);
  in.u16(type.reserved1);
  in.u16(type.reserved2);
  in.u32(type.reserved3);
  in.text(type.name);
  if (!in.ok()) return RecordCodecResult::Truncated;
  out = std::move(type);
  offset = reader.position();
  return RecordCodecResult::Ok;
}

RecordCodecResult ReadReminderRecord(std::span<const std::uint8_t> bytes, ReminderRecord& out, std::size_t& offset) {
  ByteReader reader(bytes);
  if (!startAt(reader, offset)) return RecordCodecResult::Truncated;
  // Decoded into a copy so that a record cut short leaves out untouched.
  ReminderRecord reminder = out;
  FieldReader in(reader);
  in.u32(reminder.id);
  in.u16(reminder.reserved1);
  in.u16(reminder.reserved2);
  in.u32(reminder.reserved3);
  in.text(reminder.name);
  in.text(reminder.note);
  in.time(reminder.start);
  in.u16(reminder.advanceAmount);
  in.u16(reminder.advanceUnit);
  in.u16(reminder.durationAmount);
  in.u16(reminder.durationUnit);
  in.u8(reminder.skipAfterDuration);
  in.u8(reminder.hasLastOccurrence);
  in.time(reminder.lastOccurrence);
  in.u16(reminder.occurrenceCount);
  in.u8(reminder.hasFired);
  readRule(in, reminder.recurrence);
  in.u8(reminder.action.show);
  in.u8(reminder.action.beep);
  if (!in.ok()) return RecordCodecResult::Truncated;
  out = std::move(reminder);
  offset = reader.position();
  return RecordCodecResult::Ok;
}

RecordCodecResult ReadReminderName(std::span<const std::uint8_t> bytes, std::string& name) {
  ByteReader reader(bytes);
  FieldReader in(reader);
  std::uint32_t id = 0;
  std::uint16_t reserved1 = 0, reserved2 = 0;
  std::uint32_t reserved3 = 0;
  std::string read;
  in.u32(id);
  in.u16(reserved1);
  in.u16(reserved2);
  in.u32(reserved3);
  in.text(read);
  if (!in.ok()) return RecordCodecResult::Truncated;
  name = std::move(read);
  return RecordCodecResult::Ok;
}

}  // namespace quorix::reminders

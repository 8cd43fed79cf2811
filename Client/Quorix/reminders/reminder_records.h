// The four records of the reminders: the reminder type, the reminder, and
// inside the reminder its recurrence rule and its action. They are plain
// values; copying a reminder copies every field, the in-memory ones too.
//
// Packed form (what the reminder file's streams hold): little-endian,
// byte-packed, strings as a u16 length plus the bytes, times as eight u16.
//   type record:     id u16, reserved1 u16, reserved2 u16, reserved3 u32,
//                    name                                  12 + n bytes
//   reminder record: id u32, reserved1..3, name, note, start, advance and
//                    duration, flags, lastOccurrence, occurrenceCount,
//                    hasFired, the 44-byte rule, the 2-byte action
//                                                          107 + n + m bytes
// A packed record never exceeds 65,535 bytes: the reader of the file is
// given a 16-bit size, so a record that would not fit is refused by the
// writer instead of being written with a wrapped size.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Client/Quorix/reminders/local_time.h"
#include "Common/time_layouts.h"

namespace quorix::reminders {

struct ReminderTypeRecord {
  std::uint16_t id = 0;
  std::uint16_t reserved1 = 1;  // written as 1 for a new type; kept by a rename
  std::uint16_t reserved2 = 0;
  std::uint32_t reserved3 = 0;
  std::string name;

  friend bool operator==(const ReminderTypeRecord&, const ReminderTypeRecord&) = default;
};

enum class RecurrencePattern : std::uint16_t { Daily = 0, Weekly = 1, Monthly = 2, Yearly = 3 };
enum class RecurrenceEnd : std::uint16_t { Never = 0, AfterCount = 1, OnDate = 2 };
// Units of the advance notice and the duration; any other value counts minutes.
enum class TimeUnit : std::uint16_t { Minutes = 0, Hours = 1, Days = 2, Weeks = 3, Months = 4 };

inline constexpr std::size_t kRecurrenceRuleBytes = 44;
inline constexpr std::size_t kReminderActionBytes = 2;
inline constexpr std::size_t kTypeRecordFixedBytes = 12;
inline constexpr std::size_t kReminderRecordFixedBytes = 107;
inline constexpr std::size_t kMaxPackedRecordBytes = 0xFFFF;

struct RecurrenceRule {
  std::uint8_t enabled = 0;    // 1 = recurs; any other value does not
  std::uint16_t pattern = 0;   // RecurrencePattern; other values never occur
  std::uint16_t interval = 1;  // every N days, weeks, months or years
  std::array<std::uint8_t, 7> weekdays{};  // Sunday first; 1 = selected
  std::uint16_t monthMode = 0;     // 0 on a day number, 1 on an ordinal weekday
  std::uint16_t dayOfMonth = 1;    // 1 to 31
  std::uint16_t dayMonth = 0;      // yearly, monthMode 0: 0 January to 11 December
  std::uint16_t ordinal = 0;       // 0 first .. 3 fourth, 4 last
  std::uint16_t ordinalDay = 0;    // 0 Sunday .. 6 Saturday, 7 any day
  std::uint16_t ordinalMonth = 0;  // yearly, monthMode 1: 0 January to 11 December
  std::uint16_t endKind = 0;       // RecurrenceEnd
  std::uint16_t endCount = 2;
  SystemTime endDate = currentLocalTime();  // only year, month and day count

  friend bool operator==(const RecurrenceRule&, const RecurrenceRule&) = default;
};

struct ReminderAction {
  std::uint8_t show = 1;  // show the alarm pop-up
  std::uint8_t beep = 1;  // sound the default beep

  friend bool operator==(const ReminderAction&, const ReminderAction&) = default;
};

struct ReminderRecord {
  // In memory only: set on pending copies and on the copy a due alarm carries.
  std::string typeName;
  SystemTime fireTime{};  // all zero until set

  std::uint32_t id = 0;  // 0 = not stored yet
  std::uint16_t reserved1 = 0;
  std::uint16_t reserved2 = 0;
  std::uint32_t reserved3 = 0;
  std::string name = "New Reminder";
  std::string note = "Note";
  SystemTime start = currentLocalTime();
  std::uint16_t advanceAmount = 0;
  std::uint16_t advanceUnit = 0;  // TimeUnit
  std::uint16_t durationAmount = 30;
  std::uint16_t durationUnit = 0;  // TimeUnit
  std::uint8_t skipAfterDuration = 0;
  std::uint8_t hasLastOccurrence = 0;  // while 0, lastOccurrence means nothing
  SystemTime lastOccurrence{};         // all zero until an occurrence goes off
  std::uint16_t occurrenceCount = 0;
  std::uint8_t hasFired = 0;
  RecurrenceRule recurrence;
  ReminderAction action;

  friend bool operator==(const ReminderRecord&, const ReminderRecord&) = default;
};

// True when the stored fields of two reminders are equal (typeName and
// fireTime are not compared).
bool sameStoredFields(const ReminderRecord& a, const ReminderRecord& b);

enum class RecordCodecResult {
  Ok,
  Truncated,  // a field runs past the bytes available
  TooLarge,   // the packed record would exceed 65,535 bytes
};

// The packed size of a record, which may exceed the 16-bit limit.
std::size_t packedSize(const ReminderTypeRecord& type);
std::size_t packedSize(const ReminderRecord& reminder);

// Ok with out holding exactly the packed record; TooLarge leaves out empty.
RecordCodecResult WriteTypeRecord(const ReminderTypeRecord& type, std::vector<std::uint8_t>& out);
RecordCodecResult WriteReminderRecord(const ReminderRecord& reminder, std::vector<std::uint8_t>& out);

// Reads one record from bytes at offset. Ok: out holds the record and offset
// has moved past it; bytes after it are not looked at. Truncated: out and
// offset are unchanged. The in-memory fields of out are left as they were.
RecordCodecResult ReadTypeRecord(std::span<const std::uint8_t> bytes, ReminderTypeRecord& out, std::size_t& offset);
RecordCodecResult ReadReminderRecord(std::span<const std::uint8_t> bytes, ReminderRecord& out, std::size_t& offset);
// Reads only the leading fields of a reminder record up to its name, so that a
// record damaged further on can still be named: Ok with name filled, or
// Truncated with name unchanged.
RecordCodecResult ReadReminderName(std::span<const std::uint8_t> bytes, std::string& name);

}  // namespace quorix::reminders

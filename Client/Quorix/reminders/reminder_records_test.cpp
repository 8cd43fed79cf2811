#include "Client/Quorix/reminders/reminder_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Client/Quorix/reminders/reminder_test_support.h"

namespace quorix::reminders {
namespace {

using testing::at;

std::vector<std::uint8_t> packed(const ReminderRecord& reminder) {
  std::vector<std::uint8_t> bytes;
  EXPECT_EQ(WriteReminderRecord(reminder, bytes), RecordCodecResult::Ok);
  return bytes;
}

// A reminder with a distinct value in every stored field.
ReminderRecord fullReminder() {
  ReminderRecord r;
  r.id = 0x01020304;
  r.reserved1 = 0x1111;
  r.reserved2 = 0x2222;
  r.reserved3 = 0x33333333;
  r.name = "Backup";
  r.note = "Run the tape";
  r.start = at(2026, 3, 10, 10, 0);
  r.advanceAmount = 15;
  r.advanceUnit = 1;
  r.durationAmount = 45;
  r.durationUnit = 2;
  r.skipAfterDuration = 1;
  r.hasLastOccurrence = 1;
  r.lastOccurrence = at(2026, 3, 9, 9, 45);
  r.occurrenceCount = 12;
  r.hasFired = 1;
  r.recurrence.enabled = 1;
  r.recurrence.pattern = 2;
  r.recurrence.interval = 3;
  r.recurrence.weekdays = {1, 0, 1, 0, 1, 0, 1};
  r.recurrence.monthMode = 1;
  r.recurrence.dayOfMonth = 17;
  r.recurrence.dayMonth = 5;
  r.recurrence.ordinal = 4;
  r.recurrence.ordinalDay = 7;
  r.recurrence.ordinalMonth = 9;
  r.recurrence.endKind = 2;
  r.recurrence.endCount = 8;
  r.recurrence.endDate = at(2027, 1, 2);
  r.action.show = 0;
  r.action.beep = 1;
  return r;
}

TEST(ReminderRecordsTest, Defaults) {
  const ReminderTypeRecord type;
  EXPECT_EQ(type.id, 0);
  EXPECT_EQ(type.reserved1, 1);
  EXPECT_EQ(type.name, "");
  const ReminderRecord r;
  EXPECT_EQ(r.id, 0u);
  EXPECT_EQ(r.name, "New Reminder");
  EXPECT_EQ(r.note, "Note");
  EXPECT_TRUE(isValidRecordTime(r.start));
  EXPECT_EQ(r.durationAmount, 30);
  EXPECT_EQ(r.hasLastOccurrence, 0);
  EXPECT_EQ(r.recurrence.enabled, 0);
  EXPECT_EQ(r.recurrence.interval, 1);
  EXPECT_EQ(r.recurrence.dayOfMonth, 1);
  EXPECT_EQ(r.recurrence.endCount, 2);
  EXPECT_EQ(r.action.show, 1);
  EXPECT_EQ(r.action.beep, 1);
}

TEST(ReminderRecordsTest, TypeRecordPacksToItsLayout) {
  ReminderTypeRecord type;
  type.id = 7;
  type.name = "Work";
  std::vector<std::uint8_t> bytes;
  ASSERT_EQ(WriteTypeRecord(type, bytes), RecordCodecResult::Ok);
  const std::vector<std::uint8_t> expected = {7, 0, 1, 0, 0, 0, 0, 0, 0, 0, 4, 0, 'W', 'o', 'r', 'k'};
  EXPECT_EQ(bytes, expected);

  ReminderTypeRecord back;
  back.reserved1 = 9;
  std::size_t offset = 0;
  ASSERT_EQ(ReadTypeRecord(bytes, back, offset), RecordCodecResult::Ok);
  EXPECT_EQ(back, type);
  EXPECT_EQ(offset, 16u);
}

TEST(ReminderRecordsTest, DefaultReminderPacksTo123BytesAndReadsBack) {
  const ReminderRecord original;
  const std::vector<std::uint8_t> bytes = packed(original);
  ASSERT_EQ(bytes.size(), 123u);
  ReminderRecord back;
  back.name.clear();
  std::size_t offset = 0;
  ASSERT_EQ(ReadReminderRecord(bytes, back, offset), RecordCodecResult::Ok);
  EXPECT_TRUE(sameStoredFields(back, original));
  EXPECT_EQ(offset, 123u);
}

TEST(ReminderRecordsTest, EveryFieldSitsAtItsOffset) {
  ReminderRecord r = fullReminder();
  r.typeName = "Office";
  r.fireTime = at(2026, 3, 10, 9, 45);
  const std::vector<std::uint8_t> bytes = packed(r);
  const std::size_t n = r.name.size(), m = r.note.size(), b = 16 + n + m;
  ASSERT_EQ(bytes.size(), 107 + n + m);
  EXPECT_EQ(bytes.size(), b + 45 + kRecurrenceRuleBytes + kReminderActionBytes);
  EXPECT_EQ(loadU32(&bytes[0]), 0x01020304u);
  EXPECT_EQ(loadU16(&bytes[4]), 0x1111);
  EXPECT_EQ(loadU32(&bytes[8]), 0x33333333u);
  EXPECT_EQ(loadU16(&bytes[12]), n);
  EXPECT_EQ(std::string(bytes.begin() + 14, bytes.begin() + 14 + static_cast<long>(n)), "Backup");
  EXPECT_EQ(loadU16(&bytes[14 + n]), m);
  EXPECT_EQ(loadU16(&bytes[b]), 2026);      // start year
  EXPECT_EQ(loadU16(&bytes[b + 16]), 15);   // advanceAmount
  EXPECT_EQ(loadU16(&bytes[b + 22]), 2);    // durationUnit
  EXPECT_EQ(bytes[b + 24], 1);              // skipAfterDuration
  EXPECT_EQ(loadU16(&bytes[b + 26 + 6]), 9);  // lastOccurrence day
  EXPECT_EQ(loadU16(&bytes[b + 42]), 12);   // occurrenceCount
  EXPECT_EQ(bytes[b + 45], 1);              // enabled
  EXPECT_EQ(loadU16(&bytes[b + 46]), 2);    // pattern
  EXPECT_EQ(bytes[b + 52], 1);              // Tuesday flag
  EXPECT_EQ(loadU16(&bytes[b + 57]), 1);    // monthMode
  EXPECT_EQ(loadU16(&bytes[b + 67]), 9);    // ordinalMonth
  EXPECT_EQ(loadU16(&bytes[b + 71]), 8);    // endCount
  EXPECT_EQ(loadU16(&bytes[b + 73]), 2027);  // endDate year
  EXPECT_EQ(bytes[b + 89], 0);              // show
  EXPECT_EQ(bytes[b + 90], 1);              // beep

  ReminderRecord back;
  back.typeName = "Kept";
  std::size_t offset = 0;
  ASSERT_EQ(ReadReminderRecord(bytes, back, offset), RecordCodecResult::Ok);
  EXPECT_TRUE(sameStoredFields(back, r));
  EXPECT_EQ(back.typeName, "Kept");  // the in-memory fields are not in the stream
}

TEST(ReminderRecordsTest, EmptyStringsAndUnsetLastOccurrence) {
  ReminderRecord r = fullReminder();
  r.name.clear();
  r.note.clear();
  r.hasLastOccurrence = 0;
  r.lastOccurrence = at(0, 77, 99, 88);  // held, written and read, never interpreted
  const std::vector<std::uint8_t> bytes = packed(r);
  ASSERT_EQ(bytes.size(), 107u);
  EXPECT_EQ(loadU16(&bytes[12]), 0);
  EXPECT_EQ(loadU16(&bytes[14]), 0);
  ReminderRecord back;
  std::size_t offset = 0;
  ASSERT_EQ(ReadReminderRecord(bytes, back, offset), RecordCodecResult::Ok);
  EXPECT_EQ(back.name, "");
  EXPECT_EQ(back.note, "");
  EXPECT_EQ(back.lastOccurrence, r.lastOccurrence);
}

TEST(ReminderRecordsTest, RecordsFollowOneAnotherAndTrailingBytesAreIgnored) {
  const ReminderRecord first = fullReminder();
  ReminderRecord second = fullReminder();
  second.id = 2;
  second.name = "Second";
  std::vector<std::uint8_t> bytes = packed(first);
  const std::vector<std::uint8_t> more = packed(second);
  bytes.insert(bytes.end(), more.begin(), more.end());
  bytes.insert(bytes.end(), {0xFF, 0xFF, 0xFF});

  ReminderRecord back;
  std::size_t offset = 0;
  ASSERT_EQ(ReadReminderRecord(bytes, back, offset), RecordCodecResult::Ok);
  EXPECT_TRUE(sameStoredFields(back, first));
  ASSERT_EQ(ReadReminderRecord(bytes, back, offset), RecordCodecResult::Ok);
  EXPECT_TRUE(sameStoredFields(back, second));
  EXPECT_EQ(offset, bytes.size() - 3);
  EXPECT_EQ(ReadReminderRecord(bytes, back, offset), RecordCodecResult::Truncated);
  EXPECT_EQ(offset, bytes.size() - 3);
}

TEST(ReminderRecordsTest, EveryCutShortRecordFailsAndChangesNothing) {
  const std::vector<std::uint8_t> bytes = packed(fullReminder());
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    const std::span<const std::uint8_t> cut(bytes.data(), length);
    ReminderRecord out;
    out.name = "untouched";
    const ReminderRecord before = out;
    std::size_t offset = 0;
    EXPECT_EQ(ReadReminderRecord(cut, out, offset), RecordCodecResult::Truncated) << "length " << length;
    EXPECT_EQ(offset, 0u) << "length " << length;
    EXPECT_EQ(out, before) << "length " << length;
  }
  ReminderTypeRecord type;
  type.name = "Home";
  std::vector<std::uint8_t> typeBytes;
  ASSERT_EQ(WriteTypeRecord(type, typeBytes), RecordCodecResult::Ok);
  for (std::size_t length = 0; length < typeBytes.size(); ++length) {
    ReminderTypeRecord out;
    std::size_t offset = 0;
    EXPECT_EQ(ReadTypeRecord(std::span<const std::uint8_t>(typeBytes.data(), length), out, offset),
              RecordCodecResult::Truncated)
        << "length " << length;
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(out, ReminderTypeRecord{});
  }
}

TEST(ReminderRecordsTest, MalformedStreams) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::size_t offset;
  };
  std::vector<std::uint8_t> longName = packed(fullReminder());
  storeU16(&longName[12], 0xFFFF);  // name length far past the end
  std::vector<std::uint8_t> longNote = packed(fullReminder());
  storeU16(&longNote[14 + 6], 200);  // note runs into the fixed fields and past the end
  const Case cases[] = {
      {"empty", {}, 0},
      {"name length past the end", longName, 0},
      {"note length past the end", longNote, 0},
      {"offset at the end", packed(fullReminder()), 123},
      {"offset past the end", packed(fullReminder()), 100000},
  };
  for (const Case& c : cases) {
    ReminderRecord out;
    std::size_t offset = c.offset;
    EXPECT_EQ(ReadReminderRecord(c.bytes, out, offset), RecordCodecResult::Truncated) << c.name;
    EXPECT_EQ(offset, c.offset) << c.name;
    ReminderTypeRecord type;
    offset = c.offset;
    EXPECT_EQ(ReadTypeRecord(c.bytes, type, offset), RecordCodecResult::Truncated) << c.name;
    EXPECT_EQ(offset, c.offset) << c.name;
  }
}

TEST(ReminderRecordsTest, RecordsOver65535BytesAreRefused) {
  struct Case {
    const char* name;
    std::size_t nameBytes, noteBytes;
    RecordCodecResult result;
  } cases[] = {
      {"name and note at the limit", 65000, 428, RecordCodecResult::Ok},
      {"one byte over", 65000, 429, RecordCodecResult::TooLarge},
      {"note alone over", 0, 65429, RecordCodecResult::TooLarge},
  };
  for (const Case& c : cases) {
    ReminderRecord r;
    r.name.assign(c.nameBytes, 'n');
    r.note.assign(c.noteBytes, 'm');
    std::vector<std::uint8_t> bytes = {1, 2, 3};
    EXPECT_EQ(WriteReminderRecord(r, bytes), c.result) << c.name;
    if (c.result == RecordCodecResult::Ok) {
      EXPECT_EQ(bytes.size(), 65535u) << c.name;
      ReminderRecord back;
      std::size_t offset = 0;
      EXPECT_EQ(ReadReminderRecord(bytes, back, offset), RecordCodecResult::Ok) << c.name;
      EXPECT_TRUE(sameStoredFields(back, r)) << c.name;
    } else {
      EXPECT_TRUE(bytes.empty()) << c.name;
    }
  }
  ReminderTypeRecord type;
  std::vector<std::uint8_t> bytes;
  type.name.assign(65523, 't');
  EXPECT_EQ(WriteTypeRecord(type, bytes), RecordCodecResult::Ok);
  EXPECT_EQ(bytes.size(), 65535u);
  type.name.push_back('t');
  EXPECT_EQ(WriteTypeRecord(type, bytes), RecordCodecResult::TooLarge);
  EXPECT_TRUE(bytes.empty());
}

}  // namespace
}  // namespace quorix::reminders

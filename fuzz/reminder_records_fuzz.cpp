// The reminder records (Client/Quorix/reminders/reminder_records.h) read one
// after another from the first part of the input, each written again and
// read back to the same stored fields, its name alone read the same; and the reminder store opened on a
// file whose bytes are the second part: its types and reminders listed and
// its pending list built.
#include "Client/Quorix/reminders/reminder_records.h"
#include "Client/Quorix/reminders/reminder_store.h"
#include "Platform/time/clock.h"
#include "Platform/testing/temp_folder.h"
#include "fuzz/fuzz_input.h"

namespace {

using namespace quorix;
using namespace quorix::reminders;

void readRecords(std::span<const std::uint8_t> bytes) {
  std::string name = "unchanged";
  if (ReadReminderName(bytes, name) != RecordCodecResult::Ok) QX_FUZZ_CHECK(name == "unchanged");
  std::size_t offset = 0;
  for (int i = 0; i < 64 && offset < bytes.size(); ++i) {
    const std::size_t before = offset;
    if (i % 2 == 0) {
      ReminderTypeRecord type;
      if (ReadTypeRecord(bytes, type, offset) != RecordCodecResult::Ok) {
        QX_FUZZ_CHECK(offset == before);
        return;
      }
      std::vector<std::uint8_t> written;
      if (WriteTypeRecord(type, written) != RecordCodecResult::Ok) continue;
      ReminderTypeRecord again;
      std::size_t at = 0;
      QX_FUZZ_CHECK(ReadTypeRecord(written, again, at) == RecordCodecResult::Ok && at == written.size() && again == type);
    } else {
      ReminderRecord reminder;
      if (ReadReminderRecord(bytes, reminder, offset) != RecordCodecResult::Ok) {
        QX_FUZZ_CHECK(offset == before);
        return;
      }
      std::vector<std::uint8_t> written;
      if (WriteReminderRecord(reminder, written) != RecordCodecResult::Ok) continue;
      ReminderRecord again;
      std::size_t at = 0;
      QX_FUZZ_CHECK(ReadReminderRecord(written, again, at) == RecordCodecResult::Ok && at == written.size());
      QX_FUZZ_CHECK(sameStoredFields(again, reminder));
      // The name alone reads the same from a record that reads whole.
      std::string alone;
      QX_FUZZ_CHECK(ReadReminderName(bytes.subspan(before), alone) == RecordCodecResult::Ok && alone == reminder.name);
    }
    QX_FUZZ_CHECK(offset > before && offset <= bytes.size());
  }
}

void openStore(std::span<const std::uint8_t> file) {
  static const quorix::testing::TempFolder folder("qxfuzz-reminders");
  static const platform::FakeClock clock(1'796'000'000, 3600, TimeZoneInformation{});
  fuzz::writeFileBytes(folder / "Reminders", file);
  CReminderStore store(folder.path(), clock);
  if (store.Open("Reminders") != 1) return;
  TypeList types;
  if (store.ListTypes(&types) >= 0) {
    for (const auto& type : types) {
      ReminderList reminders;
      (void)store.ListReminders(type.get(), &reminders);
    }
  }
  (void)store.BuildPending();
  (void)store.Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::FuzzParts parts(data, size);
  readRecords(parts.bytes(0));
  openStore(parts.bytes(1));
  return 0;
}

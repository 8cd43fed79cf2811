// Reminder timings, in the zone Europe/Berlin on a fake clock.
//
//   NextOccurrence/P        one next occurrence after a recent last one, for
//                           pattern P (0 daily, 1 weekly on two days, 2
//                           monthly on the 31st, 3 monthly on the last
//                           Friday, 4 yearly on 29 February).
//   CatchUpAfterAYearOff/P  the latest missed occurrence after a year without
//                           the client (AdvanceOccurrence).
//   RebuildPendingList/N    the pending list rebuilt from a reminder file of
//                           N reminders in 10 types (every type and reminder
//                           read from the file and its next occurrence
//                           computed).
//
// The reminder file is written once per size in $TMPDIR (or /tmp), with one
// commit, and removed at exit.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "Client/Quorix/records/element_names.h"
#include "Client/Quorix/reminders/occurrence.h"
#include "Client/Quorix/reminders/reminder_store.h"
#include "Platform/compound/compound.h"
#include "Platform/testing/temp_folder.h"

namespace {

using namespace quorix::reminders;
using quorix::SystemTime;
using quorix::TimeZoneInformation;
namespace compound = quorix::compound;

SystemTime at(int year, int month, int day, int hour, int minute) {
  SystemTime t;
  t.year = static_cast<std::uint16_t>(year);
  t.month = static_cast<std::uint16_t>(month);
  t.day = static_cast<std::uint16_t>(day);
  t.hour = static_cast<std::uint16_t>(hour);
  t.minute = static_cast<std::uint16_t>(minute);
  return t;
}

const quorix::platform::CalendarZone& berlin() {
  static const auto zone = quorix::platform::namedZone("Europe/Berlin");
  return *zone;
}

ReminderRecord reminderOfPattern(int pattern) {
  ReminderRecord r;
  r.start = at(2020, 2, 29, 8, 30);
  r.advanceAmount = 15;
  r.recurrence.enabled = 1;
  r.recurrence.weekdays = {0, 1, 0, 0, 1, 0, 0};
  switch (pattern) {
    case 0: r.recurrence.pattern = 0; break;
    case 1: r.recurrence.pattern = 1; break;
    case 2:
      r.recurrence.pattern = 2;
      r.recurrence.dayOfMonth = 31;
      break;
    case 3:
      r.recurrence.pattern = 2;
      r.recurrence.monthMode = 1;
      r.recurrence.ordinal = 4;
      r.recurrence.ordinalDay = 5;
      break;
    default:
      r.recurrence.pattern = 3;
      r.recurrence.dayMonth = 1;
      r.recurrence.dayOfMonth = 29;
      break;
  }
  return r;
}

void NextOccurrenceBench(benchmark::State& state) {
  ReminderRecord r = reminderOfPattern(static_cast<int>(state.range(0)));
  const SystemTime now = at(2026, 3, 28, 12, 0);
  SystemTime occurrence;
  AdvanceOccurrence(r, now, occurrence, berlin());  // last occurrence: the latest before now
  for (auto _ : state) {
    benchmark::DoNotOptimize(NextOccurrence(r, now, occurrence, berlin()));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(NextOccurrenceBench)->Name("NextOccurrence")->DenseRange(0, 4);

void CatchUpBench(benchmark::State& state) {
  ReminderRecord base = reminderOfPattern(static_cast<int>(state.range(0)));
  SystemTime occurrence;
  AdvanceOccurrence(base, at(2025, 3, 28, 12, 0), occurrence, berlin());
  const SystemTime now = at(2026, 3, 28, 12, 0);
  for (auto _ : state) {
    ReminderRecord r = base;
    benchmark::DoNotOptimize(AdvanceOccurrence(r, now, occurrence, berlin()));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CatchUpBench)->Name("CatchUpAfterAYearOff")->DenseRange(0, 4);

// A reminder file of `count` reminders in 10 types, written with one commit.
class ReminderFiles {
 public:
  const std::string& folder() const { return folder_.path(); }
  std::string fileFor(long count) {
    auto it = files_.find(count);
    if (it != files_.end()) return it->second;
    const std::string name = "R" + std::to_string(count);
    compound::Storage root;
    compound::createFile(folder_.path() + "/" + name, compound::CreateMode::replace, root);
    compound::Storage types;
    compound::Storage data;
    root.createStorage(u"ReminderTypes", compound::CreateMode::replace, types);
    root.createStorage(u"RemindersData", compound::CreateMode::replace, data);
    for (std::uint32_t type = 1; type <= 10; ++type) {
      std::u16string element;
      quorix::client::MakeElementName(type, element);
      ReminderTypeRecord record;
      record.id = static_cast<std::uint16_t>(type);
      record.name = "Type " + std::to_string(type);
      write(types, element, [&](std::vector<std::uint8_t>& bytes) { WriteTypeRecord(record, bytes); });
      compound::Storage reminders;
      data.createStorage(element, compound::CreateMode::replace, reminders);
      for (std::uint32_t id = 1; id <= static_cast<std::uint32_t>(count / 10); ++id) {
        ReminderRecord reminder = reminderOfPattern(static_cast<int>(id % 5));
        reminder.id = id;
        reminder.name = "Reminder " + std::to_string(id);
        std::u16string reminderElement;
        quorix::client::MakeReminderElementName(id, reminderElement);
        write(reminders, reminderElement, [&](std::vector<std::uint8_t>& bytes) { WriteReminderRecord(reminder, bytes); });
      }
    }
    data.release();
    types.release();
    root.commit();
    root.release();
    files_[count] = name;
    return name;
  }

 private:
  template <typename Pack>
  static void write(compound::Storage& storage, const std::u16string& name, Pack pack) {
    std::vector<std::uint8_t> bytes;
    pack(bytes);
    compound::Stream stream;
    storage.createStream(name, compound::CreateMode::replace, stream);
    std::size_t done = 0;
    stream.write(bytes.data(), bytes.size(), done);
  }

  quorix::testing::TempFolder folder_{"qx_reminders_bench"};
  std::map<long, std::string> files_;
};

ReminderFiles& files() {
  static ReminderFiles instance;
  return instance;
}

void RebuildBench(benchmark::State& state) {
  const std::string name = files().fileFor(state.range(0));
  quorix::platform::FakeClock clock(0, quorix::platform::namedZone("Europe/Berlin"), TimeZoneInformation{});
  clock.setLocalTime(at(2026, 3, 30, 8, 0));
  CReminderStore store(files().folder(), clock);
  if (store.Open(name.c_str()) != store_code::kOpened) {
    state.SkipWithError("the reminder file does not open");
    return;
  }
  for (auto _ : state) {
    if (store.BuildPending() != store_code::kRemindersRead) state.SkipWithError("rebuild failed");
  }
  state.counters["queued"] = static_cast<double>(store.pending().size());
  state.SetItemsProcessed(state.iterations() * state.range(0));
  store.Close();
}
BENCHMARK(RebuildBench)->Name("RebuildPendingList")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// The pending list and the frame's reminder timers, on a fake clock in a
// zone with daylight saving: what is queued, posted and counted, and what a
// failed count, a deleted or renamed type, a sleeping PC and a change of the
// system clock do.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "Client/Quorix/reminders/reminder_scheduler.h"
#include "Client/Quorix/reminders/reminder_store.h"
#include "Client/Quorix/reminders/reminder_test_support.h"
#include "Platform/time/civil_days.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::reminders {
namespace {

using store_code::kOpened, store_code::kClosed, store_code::kTypeAdded, store_code::kTypeModified,
    store_code::kTypeDeleted, store_code::kReminderAdded, store_code::kReminderModified, store_code::kReminderDeleted,
    store_code::kRemindersRead;
using testing::at;
using testing::text;

// Berlin local time as the fake clock's instant.
std::time_t berlin(int year, int month, int day, int hour, int minute) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  return platform::fromLocalCalendar(fields, testing::berlinZone());
}

class RecordingFrame final : public ReminderFrame {
 public:
  void PostReminderDue(int message, std::unique_ptr<ReminderRecord> copy) override {
    EXPECT_EQ(message, kReminderDueMessage);
    posted.push_back(std::move(copy));
  }
  void ShowReminderMessage(const std::string& text) override { messages.push_back(text); }

  std::vector<std::unique_ptr<ReminderRecord>> posted;
  std::vector<std::string> messages;
};

class PendingListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scheduler_.OnFrameCreated();
    ASSERT_TRUE(store_.IsOpen());
    ASSERT_EQ(store_.AddType(&work_), kTypeAdded);
  }

  // A reminder of "Work" due at the local time given, recurring daily when
  // asked; returns its id.
  std::uint32_t add(const SystemTime& start, bool daily = false, const char* type = "Work") {
    ReminderTypeRecord t;
    t.name = type;
    ReminderRecord r;
    r.name = "due " + text(start);
    r.start = start;
    if (daily) {
      r.recurrence.enabled = 1;
      r.recurrence.pattern = 0;
    }
    EXPECT_EQ(store_.AddReminder(&t, &r), kReminderAdded);
    return r.id;
  }

  ReminderRecord stored(std::uint32_t id, const char* type = "Work") {
    ReminderTypeRecord t;
    t.name = type;
    ReminderRecord r;
    EXPECT_EQ(store_.GetReminder(&t, id, &r), kRemindersRead);
    return r;
  }

  // Handles every posted copy as the frame does: count it.
  void countPosted() {
    for (auto& copy : frame_.posted) scheduler_.CountDue(*copy);
    frame_.posted.clear();
  }

  quorix::testing::TempFolder dir_{"qx_pending"};
  platform::FakeClock clock_{berlin(2026, 3, 10, 9, 0), platform::namedZone("Europe/Berlin"), TimeZoneInformation{}};
  CReminderStore store_{dir_.path(), clock_};
  RecordingFrame frame_;
  ReminderScheduler scheduler_{store_, frame_};
  ReminderTypeRecord work_ = [] {
    ReminderTypeRecord t;
    t.name = "Work";
    return t;
  }();
};

TEST_F(PendingListTest, QueuedWithinTheHourAndNotAt61Minutes) {
  add(at(2026, 3, 10, 9, 59));
  add(at(2026, 3, 10, 10, 0));
  add(at(2026, 3, 10, 10, 1));
  scheduler_.OnStartup();
  ASSERT_EQ(store_.pending().size(), 2u);
  EXPECT_EQ(text(store_.pending()[0]->fireTime), "2026-03-10 09:59:00");
  EXPECT_EQ(store_.pending()[1]->typeName, "Work");
  EXPECT_TRUE(frame_.posted.empty());
  clock_.advance(60);  // 09:01: the third comes within the hour at the next rebuild
  scheduler_.OnRebuildTimer();
  EXPECT_EQ(store_.pending().size(), 3u);
}

TEST_F(PendingListTest, PostedOnceAndCountedOnce) {
  const std::uint32_t id = add(at(2026, 3, 10, 9, 30));
  scheduler_.OnStartup();
  clock_.advance(29 * 60);
  scheduler_.OnCheckTimer();
  EXPECT_TRUE(frame_.posted.empty());
  clock_.advance(60 + 5);  // 09:30:05
  scheduler_.OnCheckTimer();
  scheduler_.OnCheckTimer();
  scheduler_.OnCatchupTimer();
  ASSERT_EQ(frame_.posted.size(), 1u);
  EXPECT_EQ(text(frame_.posted[0]->fireTime), "2026-03-10 09:30:00");
  countPosted();
  const ReminderRecord after = stored(id);
  EXPECT_EQ(after.hasLastOccurrence, 1);
  EXPECT_EQ(after.hasFired, 1);
  EXPECT_EQ(after.occurrenceCount, 1);
  EXPECT_EQ(text(after.lastOccurrence), "2026-03-10 09:30:00");
  EXPECT_TRUE(store_.pending().empty());
  clock_.advance(20);
  scheduler_.OnCheckTimer();
  scheduler_.OnRebuildTimer();
  scheduler_.OnCheckTimer();
  EXPECT_TRUE(frame_.posted.empty());  // a reminder that does not recur never goes off again
  EXPECT_TRUE(frame_.messages.empty());
}

TEST_F(PendingListTest, CatchUpAfterThePcSleptRingsOnceAndCountsOnce) {
  const std::uint32_t id = add(at(2026, 3, 1, 8, 0), true);
  ReminderRecord r = stored(id);
  r.hasLastOccurrence = 1;
  r.lastOccurrence = at(2026, 3, 5, 8, 0);
  r.occurrenceCount = 5;
  ASSERT_EQ(store_.ModifyReminder(&work_, &r), kReminderModified);
  scheduler_.OnStartup();  // 10 March 09:00: five mornings passed
  ASSERT_EQ(frame_.posted.size(), 1u);
  EXPECT_EQ(text(frame_.posted[0]->fireTime), "2026-03-10 08:00:00");
  countPosted();
  EXPECT_EQ(stored(id).occurrenceCount, 6);
  EXPECT_EQ(text(stored(id).lastOccurrence), "2026-03-10 08:00:00");
  scheduler_.OnRebuildTimer();
  scheduler_.OnCheckTimer();
  EXPECT_TRUE(frame_.posted.empty());
  EXPECT_TRUE(store_.pending().empty());  // tomorrow's is more than an hour away
}

TEST_F(PendingListTest, AFailedCountIsReportedOnceAndTheAlarmNotPostedAgain) {
  add(at(2026, 3, 10, 9, 0));
  scheduler_.OnStartup();
  ASSERT_EQ(frame_.posted.size(), 1u);
  // The reminder file goes away under the store: the count cannot be written.
  std::filesystem::remove(dir_.path() + "/Reminders");
  ASSERT_EQ(store_.Close(), kClosed);
  countPosted();
  EXPECT_EQ(frame_.messages, std::vector<std::string>{"Unable to modify reminder"});
  EXPECT_EQ(store_.pending().size(), 1u);
  for (int tick = 0; tick < 6; ++tick) {
    clock_.advance(20);
    scheduler_.OnCheckTimer();
    scheduler_.OnCatchupTimer();
  }
  EXPECT_TRUE(frame_.posted.empty());
  EXPECT_EQ(frame_.messages.size(), 1u);
}

TEST_F(PendingListTest, ARebuildDoesNotPostAnOccurrenceTwice) {
  const std::uint32_t id = add(at(2026, 3, 10, 9, 0));
  scheduler_.OnStartup();
  ASSERT_EQ(frame_.posted.size(), 1u);
  frame_.posted.clear();  // not counted yet (its message is still queued)
  scheduler_.OnRebuildTimer();
  scheduler_.OnCheckTimer();
  EXPECT_TRUE(frame_.posted.empty());
  EXPECT_EQ(stored(id).occurrenceCount, 0);
}

TEST_F(PendingListTest, RemindersOfADeletedTypeNoLongerRing) {
  ReminderTypeRecord home;
  home.name = "Home";
  ASSERT_EQ(store_.AddType(&home), kTypeAdded);
  add(at(2026, 3, 10, 9, 30), false, "Home");
  add(at(2026, 3, 10, 9, 30), false, "Work");
  scheduler_.OnStartup();
  ASSERT_EQ(store_.pending().size(), 2u);
  ASSERT_EQ(store_.DeleteType(&home), kTypeDeleted);
  ASSERT_EQ(store_.pending().size(), 1u);
  EXPECT_EQ(store_.pending()[0]->typeName, "Work");
  // A renamed type's copies follow the new name, so their count is written.
  ReminderTypeRecord office;
  office.name = "Office";
  ASSERT_EQ(store_.ModifyType(&work_, &office), kTypeModified);
  EXPECT_EQ(store_.pending()[0]->typeName, "Office");
  clock_.advance(30 * 60);
  scheduler_.OnCheckTimer();
  ASSERT_EQ(frame_.posted.size(), 1u);
  EXPECT_EQ(frame_.posted[0]->typeName, "Office");
  countPosted();
  EXPECT_TRUE(frame_.messages.empty());
  EXPECT_EQ(stored(1, "Office").occurrenceCount, 1);
}

TEST_F(PendingListTest, CountingAMissedOccurrenceKeepsTheNextOneQueued) {
  // Every day at 09:00 and 09:50 would be two reminders; one reminder that
  // recurs daily at 08:50 with a missed occurrence 10 minutes ago and the
  // next one tomorrow shows the removal by fire time with a 24-hour window.
  const std::uint32_t id = add(at(2026, 3, 9, 9, 30), true);
  clock_.setNow(berlin(2026, 3, 10, 9, 20));
  scheduler_.OnStartup();  // yesterday's passed: today 09:30 is 10 minutes ahead, yesterday's missed
  ASSERT_EQ(frame_.posted.size(), 1u);
  EXPECT_EQ(text(frame_.posted[0]->fireTime), "2026-03-09 09:30:00");
  countPosted();
  ASSERT_EQ(store_.pending().size(), 1u);
  EXPECT_EQ(text(store_.pending()[0]->fireTime), "2026-03-10 09:30:00");
  clock_.advance(10 * 60);
  scheduler_.OnCheckTimer();
  ASSERT_EQ(frame_.posted.size(), 1u);
  countPosted();
  EXPECT_EQ(stored(id).occurrenceCount, 2);
}

TEST_F(PendingListTest, ReminderOperationsKeepTheListInStep) {
  const std::uint32_t id = add(at(2026, 3, 10, 9, 30));
  ASSERT_EQ(store_.pending().size(), 1u);  // added: queued at once
  ReminderRecord r = stored(id);
  r.start = at(2026, 3, 10, 11, 0);
  ASSERT_EQ(store_.ModifyReminder(&work_, &r), kReminderModified);
  EXPECT_TRUE(store_.pending().empty());  // two hours away
  r.start = at(2026, 3, 10, 9, 45);
  ASSERT_EQ(store_.ModifyReminder(&work_, &r), kReminderModified);
  ASSERT_EQ(store_.pending().size(), 1u);
  ASSERT_EQ(store_.DeleteReminder(&work_, &r), kReminderDeleted);
  EXPECT_TRUE(store_.pending().empty());
  // Two reminders of the same number under different types.
  ReminderTypeRecord home;
  home.name = "Home";
  ASSERT_EQ(store_.AddType(&home), kTypeAdded);
  add(at(2026, 3, 10, 9, 30), false, "Home");
  add(at(2026, 3, 10, 9, 30), false, "Work");
  ASSERT_EQ(store_.pending().size(), 2u);
  ReminderRecord homeCopy = *store_.pending()[0];
  EXPECT_EQ(store_.RemovePending(&homeCopy), 1);
  ASSERT_EQ(store_.pending().size(), 1u);
  EXPECT_EQ(store_.pending()[0]->typeName, "Work");
  EXPECT_EQ(store_.RemovePending(&homeCopy), 0);
}

TEST_F(PendingListTest, TimersAndAChangeOfTheSystemClock) {
  add(at(2026, 3, 10, 12, 0));
  scheduler_.OnStartup();
  EXPECT_TRUE(store_.pending().empty());
  // The late rebuild waits 90 seconds after the frame was created.
  clock_.advance(60);
  ASSERT_TRUE(clock_.setLocalTime(at(2026, 3, 10, 11, 30)).ok());
  // Until the change is noticed nothing is queued; the change rebuilds.
  EXPECT_TRUE(store_.pending().empty());
  scheduler_.OnTimeChange();
  ASSERT_EQ(store_.pending().size(), 1u);
  // The clock set back again: the next rebuild takes the copy off.
  clock_.setNow(berlin(2026, 3, 10, 9, 2));
  scheduler_.OnTimeChange();
  EXPECT_TRUE(store_.pending().empty());
  // The catch-up check runs only when the last check is a minute old.
  clock_.setNow(berlin(2026, 3, 10, 12, 0));
  scheduler_.OnCatchupTimer();
  EXPECT_TRUE(frame_.posted.empty());  // not rebuilt since: nothing queued to check
  scheduler_.OnLateRebuildTimer();     // the frame is older than 90 seconds now
  ASSERT_EQ(store_.pending().size(), 1u);
  clock_.advance(59);
  scheduler_.OnCatchupTimer();
  EXPECT_TRUE(frame_.posted.empty());  // checked 59 seconds ago
  clock_.advance(1);
  scheduler_.OnCatchupTimer();
  ASSERT_EQ(frame_.posted.size(), 1u);
}

// When the frame's check is next due: at the earliest pending occurrence
// not yet posted, through a change of the clock's offset (the spring
// change skips 02:00 to 03:00 in Berlin), and not at all once every one is
// posted.
TEST_F(PendingListTest, TheCheckIsDueAtTheNextUnpostedOccurrence) {
  using std::chrono::milliseconds;
  scheduler_.OnStartup();
  EXPECT_EQ(scheduler_.CheckDueIn(), std::nullopt);

  std::vector<std::string> changes;
  store_.SetPendingChanged([&] { changes.push_back("changed"); });
  add(at(2026, 3, 10, 9, 40));
  add(at(2026, 3, 10, 9, 25));
  EXPECT_EQ(changes.size(), 2u);  // each addition tells the frame
  EXPECT_EQ(scheduler_.CheckDueIn(), milliseconds(25 * 60'000));
  clock_.advance(25 * 60 - 1);
  EXPECT_EQ(scheduler_.CheckDueIn(), milliseconds(1'000));
  clock_.advance(1);
  EXPECT_EQ(scheduler_.CheckDueIn(), milliseconds(0));
  scheduler_.OnCheckTimer();
  ASSERT_EQ(frame_.posted.size(), 1u);
  // Posted: the next one's time, also before it is counted.
  EXPECT_EQ(scheduler_.CheckDueIn(), milliseconds(15 * 60'000));
  countPosted();
  EXPECT_EQ(scheduler_.CheckDueIn(), milliseconds(15 * 60'000));
  clock_.advance(15 * 60);
  scheduler_.OnCheckTimer();
  countPosted();
  EXPECT_EQ(scheduler_.CheckDueIn(), std::nullopt);

  // 01:30 before the spring change: 03:10 is 40 minutes away, not 100.
  clock_.setNow(berlin(2026, 3, 29, 1, 30));
  add(at(2026, 3, 29, 3, 10));
  EXPECT_EQ(scheduler_.CheckDueIn(), milliseconds(40 * 60'000));
}

// The late rebuild is due until it has run once, 90 seconds after the
// frame was created, and again only while the file cannot be read.
TEST_F(PendingListTest, TheLateRebuildIsDueOnceAndWhileTheFileCannotBeRead) {
  EXPECT_TRUE(scheduler_.LateRebuildDue());
  clock_.advance(60);
  scheduler_.OnLateRebuildTimer();
  EXPECT_TRUE(scheduler_.LateRebuildDue());  // too early: it did not run
  clock_.advance(30);
  scheduler_.OnLateRebuildTimer();
  EXPECT_FALSE(scheduler_.LateRebuildDue());

  ASSERT_EQ(store_.Close(), kClosed);
  CReminderStore holder(dir_.path());
  ASSERT_EQ(holder.Open("Reminders"), kOpened);
  scheduler_.OnRebuildTimer();
  EXPECT_TRUE(scheduler_.LateRebuildDue());  // retried every minute meanwhile
  scheduler_.OnLateRebuildTimer();
  EXPECT_TRUE(scheduler_.LateRebuildDue());
  ASSERT_EQ(holder.Close(), kClosed);
  scheduler_.OnLateRebuildTimer();
  EXPECT_TRUE(store_.IsOpen());
  scheduler_.OnLateRebuildTimer();
  EXPECT_FALSE(scheduler_.LateRebuildDue());
}

TEST_F(PendingListTest, AFileThatCannotBeOpenedIsReportedOnce) {
  ASSERT_EQ(store_.Close(), kClosed);
  // Another holder keeps the file open: every rebuild tries to open it.
  CReminderStore holder(dir_.path());
  ASSERT_EQ(holder.Open("Reminders"), kOpened);
  for (int minute = 0; minute < 5; ++minute) scheduler_.OnRebuildTimer();
  EXPECT_EQ(frame_.messages, std::vector<std::string>{"Unable to open reminder file"});
  ASSERT_EQ(holder.Close(), kClosed);
  scheduler_.OnRebuildTimer();
  EXPECT_TRUE(store_.IsOpen());
  EXPECT_EQ(frame_.messages.size(), 1u);
}

TEST_F(PendingListTest, ADamagedFileIsReportedOnceWithWhereItWent) {
  scheduler_.OnFrameDestroyed();
  {
    std::FILE* file = std::fopen((dir_.path() + "/Reminders").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("not a compound file", file);
    std::fclose(file);
  }
  RecordingFrame frame;
  CReminderStore store(dir_.path(), clock_);
  ReminderScheduler scheduler(store, frame);
  scheduler.OnFrameCreated();
  scheduler.OnStartup();
  scheduler.OnRebuildTimer();
  ASSERT_EQ(frame.messages.size(), 1u);
  EXPECT_NE(frame.messages[0].find(dir_.path() + "/Reminders.damaged"), std::string::npos) << frame.messages[0];
  EXPECT_TRUE(store.IsOpen());
  scheduler.OnFrameDestroyed();
}

// One damaged reminder and one damaged type: the reminders around them still
// go off and are counted, and the user is told once which ones could not
// be read, not at every rebuild.
TEST_F(PendingListTest, DamagedRecordsAreNamedOnceAndTheOthersStillRing) {
  const std::uint32_t ringing = add(at(2026, 3, 10, 9, 30));
  ReminderTypeRecord t = work_;
  ReminderRecord damaged;
  damaged.name = "Dentist";
  damaged.start = at(2026, 3, 10, 9, 30);
  ASSERT_EQ(store_.AddReminder(&t, &damaged), kReminderAdded);
  scheduler_.OnFrameDestroyed();
  std::vector<std::uint8_t> bytes;
  ASSERT_EQ(WriteReminderRecord(damaged, bytes), RecordCodecResult::Ok);
  bytes.resize(bytes.size() - 10);
  const std::string file = dir_.path() + "/Reminders";
  ASSERT_TRUE(testing::overwriteStream(file, {u"RemindersData", u"C        1"}, u"R        2", bytes));
  ASSERT_TRUE(testing::overwriteStream(file, {u"ReminderTypes"}, u"C        2", {0x02, 0x00}));

  scheduler_.OnFrameCreated();
  scheduler_.OnStartup();
  ASSERT_EQ(frame_.messages.size(), 1u);
  EXPECT_EQ(frame_.messages[0],
            "Unable to read these reminders; they will not ring:\n"
            "the reminder type numbered 2, with its reminders\n"
            "\"Dentist\" of the type \"Work\"");
  clock_.advance(30 * 60 + 5);  // 09:30:05
  for (int minute = 0; minute < 3; ++minute) {
    scheduler_.OnLateRebuildTimer();
    scheduler_.OnRebuildTimer();
    scheduler_.OnCheckTimer();
  }
  ASSERT_EQ(frame_.posted.size(), 1u);
  EXPECT_EQ(frame_.posted[0]->id, ringing);
  countPosted();
  EXPECT_EQ(stored(ringing).occurrenceCount, 1);
  EXPECT_EQ(frame_.messages.size(), 1u);
}

TEST_F(PendingListTest, UnreadableRecordsAreNamedByWhatCanBeRead) {
  struct Case {
    UnreadableRecord record;
    const char* text;
  } cases[] = {
      {{"Home", 1, 4, "Dentist"}, "\"Dentist\" of the type \"Home\""},
      {{"Home", 1, 4, ""}, "the reminder numbered 4 of the type \"Home\""},
      {{"", 3, 0, ""}, "the reminder type numbered 3, with its reminders"},
  };
  for (const Case& c : cases) EXPECT_EQ(UnreadableRecordText(c.record), c.text) << c.text;
}

}  // namespace
}  // namespace quorix::reminders

namespace quorix::reminders {
namespace {

// The file's identity on disk: a compaction puts a new file in its place.
std::pair<std::uint64_t, std::uint64_t> fileIdentity(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return {0, 0};
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

// The frame's end only closes the file, keeping what was added; the next
// frame compacts it before opening it, only when deleted reminders left
// room in it worth a whole copy: a file without such room is left as it is.
TEST_F(PendingListTest, TheFileIsCompactedWhenTheFrameIsCreatedOnlyWhenItHoldsRoomToReclaim) {
  const std::uint32_t id = add(at(2026, 3, 10, 9, 30));
  const std::string file = dir_.path() + "/Reminders";
  for (const bool leaveRoom : {false, true}) {
    SCOPED_TRACE(leaveRoom ? "room left by deleted reminders" : "no room to reclaim");
    if (leaveRoom) {
      // Forty reminders with long notes, then deleted again.
      ReminderTypeRecord t = work_;
      std::vector<ReminderRecord> passing(40);
      for (std::size_t i = 0; i < passing.size(); ++i) {
        passing[i].name = "passing " + std::to_string(i);
        passing[i].start = at(2026, 3, 11, 9, 0);
        passing[i].note = std::string(3000, 'n');
        ASSERT_EQ(store_.AddReminder(&t, &passing[i]), kReminderAdded);
      }
      for (ReminderRecord& r : passing) ASSERT_EQ(store_.DeleteReminder(&t, &r), kReminderDeleted);
    }
    const auto before = fileIdentity(file);
    const auto sizeBefore = std::filesystem::file_size(file);
    ASSERT_NE(before.second, 0u);
    scheduler_.OnFrameDestroyed();
    EXPECT_FALSE(store_.IsOpen());
    EXPECT_EQ(fileIdentity(file), before);

    scheduler_.OnFrameCreated();
    ASSERT_TRUE(store_.IsOpen());
    if (leaveRoom) {
      EXPECT_NE(fileIdentity(file), before);
      EXPECT_LT(std::filesystem::file_size(file), sizeBefore);
    } else {
      EXPECT_EQ(fileIdentity(file), before);
    }
    EXPECT_FALSE(std::filesystem::exists(dir_.path() + "/TempReminders"));
    EXPECT_EQ(stored(id).name, "due 2026-03-10 09:30:00");
  }
}

}  // namespace
}  // namespace quorix::reminders

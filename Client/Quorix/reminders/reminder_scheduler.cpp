#include "Client/Quorix/reminders/reminder_scheduler.h"

#include <utility>

#include "Client/Quorix/reminders/local_time.h"

namespace quorix::reminders {

using store_code::kOpened, store_code::kReminderModified, store_code::kOutOfMemory, store_code::kNotOpen,
    store_code::kReadRemindersFailed;

ReminderScheduler::ReminderScheduler(CReminderStore& store, ReminderFrame& frame, std::string fileName)
    : store_(store), frame_(frame), fileName_(std::move(fileName)) {}

void ReminderScheduler::openFile() {
  if (store_.Open(fileName_.c_str()) == kOpened) openFailureShown_ = false;
  const std::string kept = store_.TakeDamagedFileNote();
  if (!kept.empty()) {
    frame_.ShowReminderMessage("The reminder file could not be read. It was kept as \"" + kept +
                               "\" and an empty reminder file was started.");
  }
}

void ReminderScheduler::OnFrameCreated() {
  // The file is compacted while nothing holds it open, at the start rather
  // than at the end: a whole copy written and synced is work the program's
  // end has no time for. Only a file with room worth reclaiming is copied.
  (void)store_.Compact(fileName_.c_str());
  openFile();
  created_ = store_.clock().now();
  lastCheck_ = created_;
}

void ReminderScheduler::LoadReminders() {
  const int built = store_.BuildPending();
  lastRebuildFailed_ = built == kReadRemindersFailed || built == kNotOpen || built == kOutOfMemory;
  if (built != kReadRemindersFailed) readFailureShown_ = false;
  switch (built) {
    case kReadRemindersFailed:
      if (!std::exchange(readFailureShown_, true)) frame_.ShowReminderMessage("Unable to read reminders");
      break;
    case kNotOpen:
      if (!std::exchange(openFailureShown_, true)) frame_.ShowReminderMessage("Unable to open reminder file");
      openFile();
      break;
    case kOutOfMemory: frame_.ShowReminderMessage("Unable to allocate memory"); break;
    default: break;
  }
  reportUnreadableRecords();
}

std::string UnreadableRecordText(const UnreadableRecord& record) {
  if (record.typeName.empty()) {
    return "the reminder type numbered " + std::to_string(record.typeNumber) + ", with its reminders";
  }
  const std::string type = " of the type \"" + record.typeName + "\"";
  if (!record.reminderName.empty()) return "\"" + record.reminderName + "\"" + type;
  return "the reminder numbered " + std::to_string(record.reminderNumber) + type;
}

void ReminderScheduler::reportUnreadableRecords() {
  const std::vector<UnreadableRecord> records = store_.TakeUnreadableRecords();
  if (records.empty()) return;
  std::string text = "Unable to read these reminders; they will not ring:";
  for (const UnreadableRecord& record : records) text += "\n" + UnreadableRecordText(record);
  frame_.ShowReminderMessage(text);
}

void ReminderScheduler::check() {
  store_.CheckPending(&frame_, kReminderDueMessage);
  lastCheck_ = store_.clock().now();
}

void ReminderScheduler::OnStartup() {
  LoadReminders();
  check();
}

void ReminderScheduler::OnCheckTimer() { check(); }

void ReminderScheduler::OnRebuildTimer() { LoadReminders(); }

void ReminderScheduler::OnLateRebuildTimer() {
  if (store_.clock().now() - created_ < 90) return;
  lateRebuildDone_ = true;
  LoadReminders();
}

std::optional<std::chrono::milliseconds> ReminderScheduler::CheckDueIn() const {
  const std::optional<SystemTime> fire = store_.NextUnpostedFireTime();
  if (!fire) return std::nullopt;
  LocalFields local;
  local.year = fire->year;
  local.month = fire->month;
  local.day = fire->day;
  local.hour = fire->hour;
  local.minute = fire->minute;
  // Due at the start of its minute; a time that cannot be told is checked
  // at once.
  const std::optional<AbsoluteTime> due = toAbsolute(local, store_.clock().calendarZone());
  if (!due) return std::chrono::milliseconds(0);
  const AbsoluteTime left = *due - static_cast<AbsoluteTime>(store_.clock().now());
  return std::chrono::milliseconds(left > 0 ? left * 1000 : 0);
}

void ReminderScheduler::OnCatchupTimer() {
  if (store_.clock().now() - lastCheck_ >= 60) check();
}

void ReminderScheduler::OnTimeChange() {
  LoadReminders();
  // A clock set backwards would otherwise hold the catch-up check back.
  lastCheck_ = store_.clock().now();
}

int ReminderScheduler::CountDue(const ReminderRecord& copy) {
  const int result = store_.MarkFired(&copy);
  if (result != kReminderModified && !std::exchange(countFailureShown_, true)) {
    frame_.ShowReminderMessage("Unable to modify reminder");
  }
  return result;
}

void ReminderScheduler::OnFrameDestroyed() {
  (void)store_.Close();
}

}  // namespace quorix::reminders

// The pending list of the reminder store: heap copies of the reminders that
// go off within the next hour, and of those whose occurrence passed without
// going off, each with its type's name and the occurrence it announces.
//
// States of one occurrence in a run of the program:
//   queued    a copy is on the list (rebuild, or a reminder operation)
//   posted    the copy has been handed to the window once; it stays on the
//             list, and a later rebuild queues it marked as posted, so no
//             occurrence is posted twice in a run
//   counted   MarkFired wrote the count: the copy leaves the list and the
//             reminder's next occurrence is queued when it is due within
//             the hour
// A count that cannot be written leaves the occurrence posted and queued
// until the next rebuild; the alarm was shown once and is not shown again.
#include <new>
#include <tuple>

#include "Client/Quorix/reminders/occurrence.h"
#include "Client/Quorix/reminders/reminder_store.h"

namespace quorix::reminders {

using store_code::kTypesListed, store_code::kReminderAdded, store_code::kReminderModified, store_code::kReminderDeleted,
    store_code::kRemindersRead, store_code::kOutOfMemory, store_code::kNotOpen, store_code::kModifyReminderFailed,
    store_code::kReadRemindersFailed;

CReminderStore::OccurrenceKey CReminderStore::keyOf(const ReminderRecord& copy) {
  const SystemTime& t = copy.fireTime;
  return {copy.typeName, copy.id, t.year, t.month, t.day, t.hour, t.minute};
}

namespace {

bool sameMinute(const SystemTime& a, const SystemTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute;
}

}  // namespace

SystemTime CReminderStore::nowToTheMinute() const {
  SystemTime now = clock_.localTime();
  now.second = 0;
  now.milliseconds = 0;
  return now;
}

bool CReminderStore::queueIfDue(const std::string& typeName, const ReminderRecord& reminder, const SystemTime& now,
                                unsigned minutes, ReminderList* list) {
  ReminderRecord work = reminder;
  SystemTime occurrence;
  const OccurrenceResult result = FiresWithin(work, now, minutes, occurrence, clock_.calendarZone());
  if (result != OccurrenceResult::WithinWindow && result != OccurrenceResult::Missed) return true;
  try {
    auto copy = std::make_unique<ReminderRecord>(work);
    copy->typeName = typeName;
    copy->fireTime = occurrence;
    list->push_back(std::move(copy));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

int CReminderStore::BuildPending() {
  const SystemTime now = nowToTheMinute();
  while (!pending_.empty()) pending_.pop_back();
  const int built = ScanPending(now, kPendingWindowMinutes, &pending_);
  notifyPendingChanged();
  return built;
}

int CReminderStore::ScanPending(const SystemTime& now, unsigned minutes, ReminderList* list) {
  if (list == nullptr) return kReadRemindersFailed;
  TypeList types;
  switch (ListTypes(&types)) {
    case kTypesListed: break;
    case kNotOpen: return kNotOpen;
    case kOutOfMemory: return kOutOfMemory;
    default: return kReadRemindersFailed;
  }
  for (const auto& type : types) {
    ReminderList reminders;
    switch (ListReminders(type.get(), &reminders)) {
      case kRemindersRead: break;
      case kNotOpen: return kNotOpen;
      case kOutOfMemory: return kOutOfMemory;
      default: return kReadRemindersFailed;
    }
    for (const auto& reminder : reminders) {
      if (!queueIfDue(type->name, *reminder, now, minutes, list)) return kOutOfMemory;
    }
  }
  return kRemindersRead;
}

int CReminderStore::ClearPending() {
  while (!pending_.empty()) pending_.pop_back();
  notifyPendingChanged();
  return 1;
}

std::optional<SystemTime> CReminderStore::NextUnpostedFireTime() const {
  std::optional<SystemTime> next;
  for (const auto& copy : pending_) {
    if (posted_.count(keyOf(*copy)) != 0) continue;
    const SystemTime& t = copy->fireTime;
    if (!next || std::tie(t.year, t.month, t.day, t.hour, t.minute) <
                     std::tie(next->year, next->month, next->day, next->hour, next->minute)) {
      next = t;
    }
  }
  return next;
}

int CReminderStore::CheckPending(ReminderDueWindow* window, int message) {
  if (pending_.empty()) return 1;
  const SystemTime now = nowToTheMinute();
  for (const auto& copy : pending_) {
    if (IsDueNow(*copy, now) != 1 || window == nullptr) continue;
    const OccurrenceKey key = keyOf(*copy);
    if (posted_.count(key) != 0) continue;
    try {
      auto posted = std::make_unique<ReminderRecord>(*copy);
      posted_.insert(key);
      window->PostReminderDue(message, std::move(posted));
    } catch (const std::bad_alloc&) {
      // Not posted; the next check tries again.
    }
  }
  return 1;
}

int CReminderStore::MarkFired(const ReminderRecord* posted) {
  if (posted == nullptr) return kModifyReminderFailed;
  const int result = CountOccurrence(posted, 1, posted->fireTime);
  if (result == kReminderModified) {
    // Only this occurrence's copy: the next one may be queued already.
    removePending(posted->typeName, posted->id, &posted->fireTime);
    posted_.erase(keyOf(*posted));
    notifyPendingChanged();
  }
  return result;
}

int CReminderStore::CountOccurrence(const ReminderRecord* reminder, std::uint8_t flag, const SystemTime& time) {
  if (reminder == nullptr) return kModifyReminderFailed;
  ReminderTypeRecord type;
  type.name = reminder->typeName;
  ReminderRecord counted = *reminder;
  counted.hasLastOccurrence = flag;
  counted.lastOccurrence = time;
  counted.hasFired = 1;
  ++counted.occurrenceCount;
  return ModifyReminder(&type, &counted);
}

int CReminderStore::AddPending(const ReminderTypeRecord* type, const ReminderRecord* reminder) {
  if (type == nullptr || reminder == nullptr) return kReminderAdded;
  const bool queued = queueIfDue(type->name, *reminder, nowToTheMinute(), kPendingWindowMinutes, &pending_);
  notifyPendingChanged();
  return queued ? kReminderAdded : kOutOfMemory;
}

int CReminderStore::UpdatePending(const ReminderTypeRecord* type, const ReminderRecord* reminder) {
  if (type == nullptr || reminder == nullptr) return kReminderModified;
  removePending(type->name, reminder->id, nullptr);
  const bool queued = queueIfDue(type->name, *reminder, nowToTheMinute(), kPendingWindowMinutes, &pending_);
  notifyPendingChanged();
  return queued ? kReminderModified : kOutOfMemory;
}

int CReminderStore::DropPending(const ReminderTypeRecord* type, const ReminderRecord* reminder) {
  if (type != nullptr && reminder != nullptr) removePending(type->name, reminder->id, nullptr);
  notifyPendingChanged();
  return kReminderDeleted;
}

int CReminderStore::RemovePending(const ReminderRecord* reminder) {
  if (reminder == nullptr) return 0;
  const int removed = removePending(reminder->typeName, reminder->id, nullptr);
  notifyPendingChanged();
  return removed;
}

int CReminderStore::removePending(const std::string& typeName, std::uint32_t id, const SystemTime* fireTime) {
  for (auto it = pending_.begin(); it != pending_.end(); ++it) {
    const ReminderRecord& copy = **it;
    if (copy.id != id || copy.typeName != typeName) continue;
    if (fireTime != nullptr && !sameMinute(copy.fireTime, *fireTime)) continue;
    pending_.erase(it);
    return 1;
  }
  return 0;
}

void CReminderStore::dropPendingOfType(const std::string& typeName) {
  std::erase_if(pending_, [&](const std::unique_ptr<ReminderRecord>& copy) { return copy->typeName == typeName; });
  notifyPendingChanged();
}

void CReminderStore::renamePendingType(const std::string& oldName, const std::string& newName) {
  for (auto& copy : pending_) {
    if (copy->typeName != oldName) continue;
    const OccurrenceKey oldKey = keyOf(*copy);
    copy->typeName = newName;
    if (posted_.erase(oldKey) != 0) posted_.insert(keyOf(*copy));
  }
  notifyPendingChanged();
}

}  // namespace quorix::reminders

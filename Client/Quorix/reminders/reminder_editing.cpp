#include "Client/Quorix/reminders/reminder_editing.h"

namespace quorix::reminders {

using store_code::kTypeModified, store_code::kReminderAdded, store_code::kOutOfMemory, store_code::kNotOpen,
    store_code::kTypeExists, store_code::kAddTypeFailed, store_code::kModifyTypeFailed, store_code::kDeleteTypeFailed,
    store_code::kNoSuchType, store_code::kAddReminderFailed, store_code::kModifyReminderFailed,
    store_code::kDeleteReminderFailed, store_code::kReadRemindersFailed, store_code::kNoSuchReminder;

namespace {

std::string common(int code) {
  switch (code) {
    case kNoSuchType: return "Reminder type does not exist";
    case kNotOpen: return "Unable to open reminder file";
    case kOutOfMemory: return "Unable to allocate memory";
    default: return {};
  }
}

}  // namespace

std::string ReminderDialogMessage(int code, bool modify) {
  if (!modify && code == kAddReminderFailed) return "Unable to add reminder";
  if (modify && code == kNoSuchReminder) return "Reminder does not exist";
  if (modify && code == kModifyReminderFailed) return "Unable to modify reminder";
  return common(code);
}

std::string TypeDialogMessage(int code, bool modify) {
  // A rename onto another type's name is refused like a new type of that
  // name, and said so.
  if (code == kTypeExists) return "Reminder type already exists";
  if (!modify && code == kAddTypeFailed) return "Unable to add reminder type";
  if (modify && code == kModifyTypeFailed) return "Unable to modify reminder type";
  return common(code);
}

std::string ReminderListMessage(int code) {
  switch (code) {
    case kNoSuchReminder: return "Reminder does not exist";
    case kReadRemindersFailed: return "Unable to read reminder";
    default: return common(code);
  }
}

std::string DeleteReminderMessage(int code) {
  switch (code) {
    case kNoSuchReminder: return "Reminder does not exist";
    case kDeleteReminderFailed: return "Unable to delete reminder";
    default: return common(code);
  }
}

std::string CountRemindersMessage(int code) {
  return code == kReadRemindersFailed ? std::string("Unable to read reminders") : common(code);
}

std::string DeleteTypeMessage(int code) {
  return code == kDeleteTypeFailed ? std::string("Unable to delete reminder type") : common(code);
}

int SaveReminder(CReminderStore& store, const std::string& typeName, ReminderRecord& record, bool modify,
                 const ReminderRecord& original) {
  ReminderTypeRecord type;
  type.name = typeName;
  ReminderRecord copy = record;
  int result = 0;
  if (!modify) {
    result = store.AddReminder(&type, &copy);
    if (result != kReminderAdded) copy.id = 0;
  } else {
    const bool scheduleChanged = copy.start != original.start || copy.advanceAmount != original.advanceAmount ||
                                 copy.advanceUnit != original.advanceUnit || copy.recurrence != original.recurrence;
    if (scheduleChanged) {
      copy.hasLastOccurrence = 0;
      copy.lastOccurrence = copy.start;
      copy.hasFired = 0;
    }
    result = store.ModifyReminder(&type, &copy);
  }
  record = copy;
  return result;
}

int SaveType(CReminderStore& store, ReminderTypeRecord& record, const std::string& name, bool modify) {
  ReminderTypeRecord named;
  named.name = name;
  if (!modify) {
    const int result = store.AddType(&named);
    record = named;
    return result;
  }
  const int result = store.ModifyType(&record, &named);
  if (result == kTypeModified) record.name = name;
  return result;
}

std::string Trimmed(const std::string& text) {
  const char* blanks = " \t\r\n";
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace quorix::reminders

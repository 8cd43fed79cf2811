// What the reminder and type dialogs and the reminders window do with the
// store when the user confirms, and the message each store result shows.
// The windows only collect input, call these and show the text they get.
#pragma once

#include <string>

#include "Client/Quorix/reminders/reminder_records.h"
#include "Client/Quorix/reminders/reminder_store.h"

namespace quorix::reminders {

// The message of a store result in each place that shows one; empty for a
// result that shows nothing.
std::string ReminderDialogMessage(int code, bool modify);
std::string TypeDialogMessage(int code, bool modify);
// The reminder list's messages for reading (GetReminder, ListReminders) and
// for deleting a reminder.
std::string ReminderListMessage(int code);
std::string DeleteReminderMessage(int code);
// The type tree's messages for counting and for deleting a type.
std::string CountRemindersMessage(int code);
std::string DeleteTypeMessage(int code);

// Stores the reminder dialog's record under the type of that name.
// New: AddReminder; the record's id is the new number on success and 0
// otherwise. Modify: ModifyReminder of the record; when its start, advance
// notice or recurrence differs from `original`, the record first counts as
// never gone off (hasLastOccurrence 0, lastOccurrence its start, hasFired 0);
// otherwise its schedule stays as it was. Returns the store's result.
int SaveReminder(CReminderStore& store, const std::string& typeName, ReminderRecord& record, bool modify,
                 const ReminderRecord& original);

// Stores the type dialog's name. New: AddType, and the record's name
// becomes the name. Modify: ModifyType from the record's (old) name; only
// when the store accepted it does the record carry the new name. Returns the
// store's result.
int SaveType(CReminderStore& store, ReminderTypeRecord& record, const std::string& name, bool modify);

// Blanks, tabs and line ends taken off both ends.
std::string Trimmed(const std::string& text);

}  // namespace quorix::reminders

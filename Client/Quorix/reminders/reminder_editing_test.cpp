#include "Client/Quorix/reminders/reminder_editing.h"

#include <gtest/gtest.h>

#include "Client/Quorix/reminders/reminder_test_support.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::reminders {
namespace {

using store_code::kOpened, store_code::kTypeAdded, store_code::kTypeModified, store_code::kTypesListed,
    store_code::kReminderAdded, store_code::kReminderModified, store_code::kOutOfMemory, store_code::kNotOpen,
    store_code::kTypeExists, store_code::kAddTypeFailed, store_code::kModifyTypeFailed, store_code::kDeleteTypeFailed,
    store_code::kNoSuchType, store_code::kAddReminderFailed, store_code::kModifyReminderFailed,
    store_code::kDeleteReminderFailed, store_code::kReadRemindersFailed, store_code::kNoSuchReminder;
using testing::at;

TEST(ReminderEditingTest, MessagesOfTheStoreResults) {
  struct Case {
    const char* name;
    std::string text;
    const char* expected;
  } cases[] = {
      {"add reminder failed", ReminderDialogMessage(kAddReminderFailed, false), "Unable to add reminder"},
      {"modify reminder failed", ReminderDialogMessage(kModifyReminderFailed, true), "Unable to modify reminder"},
      {"modify: no reminder", ReminderDialogMessage(kNoSuchReminder, true), "Reminder does not exist"},
      {"no type", ReminderDialogMessage(kNoSuchType, false), "Reminder type does not exist"},
      {"not open", ReminderDialogMessage(kNotOpen, true), "Unable to open reminder file"},
      {"memory", ReminderDialogMessage(kOutOfMemory, false), "Unable to allocate memory"},
      {"added shows nothing", ReminderDialogMessage(kReminderAdded, false), ""},
      {"type exists", TypeDialogMessage(kTypeExists, false), "Reminder type already exists"},
      {"rename onto another type", TypeDialogMessage(kTypeExists, true), "Reminder type already exists"},
      {"add type failed", TypeDialogMessage(kAddTypeFailed, false), "Unable to add reminder type"},
      {"modify type failed", TypeDialogMessage(kModifyTypeFailed, true), "Unable to modify reminder type"},
      {"renamed shows nothing", TypeDialogMessage(kTypeModified, true), ""},
      {"read reminder", ReminderListMessage(kReadRemindersFailed), "Unable to read reminder"},
      {"delete reminder", DeleteReminderMessage(kDeleteReminderFailed), "Unable to delete reminder"},
      {"count", CountRemindersMessage(kReadRemindersFailed), "Unable to read reminders"},
      {"delete type", DeleteTypeMessage(kDeleteTypeFailed), "Unable to delete reminder type"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, c.expected) << c.name;
}

class ReminderEditingStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(store_.Open("Reminders"), kOpened);
    ReminderTypeRecord work;
    ASSERT_EQ(SaveType(store_, work, "Work", false), kTypeAdded);
    EXPECT_EQ(work.name, "Work");
    ReminderTypeRecord home;
    ASSERT_EQ(SaveType(store_, home, "Home", false), kTypeAdded);
  }
  quorix::testing::TempFolder dir_{"qx_editing"};
  CReminderStore store_{dir_.path()};
};

TEST_F(ReminderEditingStoreTest, ARefusedRenameLeavesTheRecordAsItWas) {
  ReminderTypeRecord record;
  record.name = "Work";
  EXPECT_EQ(SaveType(store_, record, "home", true), kTypeExists);
  EXPECT_EQ(record.name, "Work");
  EXPECT_EQ(SaveType(store_, record, "Office", true), kTypeModified);
  EXPECT_EQ(record.name, "Office");
  TypeList types;
  ASSERT_EQ(store_.ListTypes(&types), kTypesListed);
  ASSERT_EQ(types.size(), 2u);
  EXPECT_EQ(types[0]->name, "Office");
}

TEST_F(ReminderEditingStoreTest, ChangingTheTextKeepsTheScheduleChangingTheStartDoesNot) {
  ReminderRecord record;
  record.start = at(2026, 3, 10, 9, 0);
  record.recurrence.enabled = 1;
  ASSERT_EQ(SaveReminder(store_, "Work", record, false, record), kReminderAdded);
  ASSERT_NE(record.id, 0u);
  record.hasLastOccurrence = 1;
  record.lastOccurrence = at(2026, 3, 12, 9, 0);
  record.hasFired = 1;
  record.occurrenceCount = 3;
  ASSERT_EQ(store_.ModifyReminder(nullptr, &record), kModifyReminderFailed);
  ReminderTypeRecord work;
  work.name = "Work";
  ASSERT_EQ(store_.ModifyReminder(&work, &record), kReminderModified);

  const ReminderRecord original = record;
  ReminderRecord renamed = record;
  renamed.name = "Stand-up";
  renamed.note = "Room 4";
  ASSERT_EQ(SaveReminder(store_, "Work", renamed, true, original), kReminderModified);
  EXPECT_EQ(renamed.hasLastOccurrence, 1);
  EXPECT_EQ(renamed.hasFired, 1);
  EXPECT_EQ(testing::text(renamed.lastOccurrence), "2026-03-12 09:00:00");

  ReminderRecord moved = renamed;
  moved.start = at(2026, 3, 20, 10, 0);
  ASSERT_EQ(SaveReminder(store_, "Work", moved, true, renamed), kReminderModified);
  EXPECT_EQ(moved.hasLastOccurrence, 0);
  EXPECT_EQ(moved.hasFired, 0);
  EXPECT_EQ(moved.lastOccurrence, moved.start);
  EXPECT_EQ(moved.occurrenceCount, 3);

  ReminderRecord ruled = moved;
  ruled.hasLastOccurrence = 1;
  ruled.recurrence.interval = 2;
  ASSERT_EQ(SaveReminder(store_, "Work", ruled, true, moved), kReminderModified);
  EXPECT_EQ(ruled.hasLastOccurrence, 0);

  ReminderRecord missing;
  EXPECT_EQ(SaveReminder(store_, "Nowhere", missing, false, missing), kNoSuchType);
  EXPECT_EQ(missing.id, 0u);
}

TEST(ReminderEditingTrimTest, Trimmed) {
  EXPECT_EQ(Trimmed("  Work \t\r\n"), "Work");
  EXPECT_EQ(Trimmed(" \t "), "");
  EXPECT_EQ(Trimmed("a b"), "a b");
}

}  // namespace
}  // namespace quorix::reminders

#include "Client/Quorix/reminders/reminder_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <tuple>

#include "Client/Quorix/reminders/reminder_test_support.h"
#include "Platform/testing/temp_folder.h"
#include "Platform/compound/compound.h"

namespace quorix::reminders {
namespace {

using store_code::kOpened, store_code::kClosed, store_code::kTypeAdded, store_code::kTypeModified,
    store_code::kTypeDeleted, store_code::kTypesListed, store_code::kReminderAdded, store_code::kReminderModified,
    store_code::kReminderDeleted, store_code::kRemindersRead, store_code::kListFreed, store_code::kTypeFound,
    store_code::kTypeStorageDeleted, store_code::kAlreadyOpen, store_code::kCannotOpen, store_code::kNotOpen,
    store_code::kTypeExists, store_code::kAddTypeFailed, store_code::kModifyTypeFailed, store_code::kDeleteTypeFailed,
    store_code::kNoSuchType, store_code::kAddReminderFailed, store_code::kReadRemindersFailed,
    store_code::kNoSuchReminder, store_code::kFindTypeFailed, store_code::kDeleteTypeStorageFailed;
namespace compound = quorix::compound;
using quorix::testing::TempFolder;

ReminderTypeRecord typeNamed(const std::string& name) {
  ReminderTypeRecord type;
  type.name = name;
  return type;
}

ReminderRecord reminderNamed(const std::string& name) {
  ReminderRecord reminder;
  reminder.name = name;
  reminder.note = name + " note";
  return reminder;
}

}  // namespace

void PrintTo(const UnreadableRecord& r, std::ostream* out) {
  *out << "{\"" << r.typeName << "\", " << r.typeNumber << ", " << r.reminderNumber << ", \"" << r.reminderName
       << "\"}";
}

namespace {

std::vector<std::uint8_t> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ReminderStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    ASSERT_EQ(store_.Open("Reminders"), kOpened);
  }
  std::string filePath() const { return dir_.path() + "/Reminders"; }
  std::vector<std::string> typeNames() {
    TypeList list;
    EXPECT_EQ(store_.ListTypes(&list), kTypesListed);
    std::vector<std::string> names;
    for (const auto& type : list) names.push_back(type->name);
    CReminderStore::FreeTypeList(&list);
    return names;
  }

  TempFolder dir_{"qx_reminder_store"};
  CReminderStore store_{dir_.path()};
};

TEST_F(ReminderStoreTest, OpenCreatesBothStoragesAndCloseReleasesTheFile) {
  EXPECT_EQ(store_.Open("Reminders"), kAlreadyOpen);
  EXPECT_EQ(store_.Close(), kClosed);
  EXPECT_EQ(store_.Close(), kNotOpen);

  compound::Storage root;
  ASSERT_EQ(compound::openFile(filePath(), compound::Access::read, root), compound::Result::ok);
  std::vector<compound::ElementInfo> elements;
  ASSERT_EQ(root.enumerate(elements), compound::Result::ok);
  ASSERT_EQ(elements.size(), 2u);
  EXPECT_EQ(elements[0].name, u"RemindersData");
  EXPECT_EQ(elements[1].name, u"ReminderTypes");
  root.release();

  EXPECT_EQ(store_.Open("Reminders"), kOpened);  // reopens the existing file
}

TEST_F(ReminderStoreTest, OpenRefusesBadNames) {
  CReminderStore other(dir_.path());
  for (const char* name : {"", "a/b", "..", "12345678901234567890123456789012"}) {
    EXPECT_EQ(other.Open(name), kCannotOpen) << name;
  }
  EXPECT_EQ(other.Open(nullptr), kCannotOpen);
}

TEST_F(ReminderStoreTest, AFileAlreadyOpenIsRefused) {
  CReminderStore second(dir_.path());
  EXPECT_EQ(second.Open("Reminders"), kCannotOpen);
  EXPECT_FALSE(second.IsOpen());
  ASSERT_EQ(store_.Close(), kClosed);
  EXPECT_EQ(second.Open("Reminders"), kOpened);
  EXPECT_EQ(second.Close(), kClosed);
}

// A file that is not a compound file is kept whole under a name that says
// so, an empty store starts in its place, and the owner learns once where
// the old file went.
TEST_F(ReminderStoreTest, ADamagedFileIsMovedAsideAndAnEmptyStoreStarts) {
  struct Case {
    const char* label;
    std::vector<std::uint8_t> bytes;
    const char* keptAs;
  };
  std::vector<std::uint8_t> header(512, 0);
  const std::uint8_t signature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::copy(std::begin(signature), std::end(signature), header.begin());
  const Case cases[] = {
      {"text", {'h', 'e', 'l', 'l', 'o'}, "Damaged.damaged"},
      {"empty", {}, "Damaged.damaged-2"},
      {"signatureWithZeroHeader", header, "Damaged.damaged-3"},
  };
  for (const Case& c : cases) {
    const std::string path = dir_.path() + "/Damaged";
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
    }
    CReminderStore other(dir_.path());
    EXPECT_EQ(other.Open("Damaged"), kOpened) << c.label;
    EXPECT_EQ(other.TakeDamagedFileNote(), dir_.path() + "/" + c.keptAs) << c.label;
    EXPECT_EQ(other.TakeDamagedFileNote(), "") << c.label;
    EXPECT_EQ(fileBytes(dir_.path() + "/" + c.keptAs), c.bytes) << c.label;
    TypeList types;
    EXPECT_EQ(other.ListTypes(&types), kTypesListed) << c.label;
    EXPECT_TRUE(types.empty()) << c.label;
    EXPECT_EQ(other.Close(), kClosed) << c.label;
    std::filesystem::remove(path);
  }
}

TEST_F(ReminderStoreTest, CompactionRewritesTheFileThroughTempReminders) {
  ReminderTypeRecord work = typeNamed("Work");
  ASSERT_EQ(store_.AddType(&work), kTypeAdded);
  // Twenty reminders, then every other one deleted: the room they leave is
  // what compaction reclaims (a reminder added after a deletion would reuse
  // it).
  std::vector<ReminderRecord> added;
  for (int i = 0; i < 20; ++i) {
    ReminderRecord reminder = reminderNamed("r" + std::to_string(i));
    reminder.note = std::string(3000, 'n');
    ASSERT_EQ(store_.AddReminder(&work, &reminder), kReminderAdded);
    added.push_back(reminder);
  }
  for (int i = 0; i < 20; i += 2) ASSERT_EQ(store_.DeleteReminder(&work, &added[i]), kReminderDeleted);
  EXPECT_EQ(store_.Compact("Reminders"), kAlreadyOpen);
  ASSERT_EQ(store_.Close(), kClosed);
  const auto before = std::filesystem::file_size(filePath());
  EXPECT_EQ(store_.Compact("Reminders"), kOpened);
  EXPECT_LT(std::filesystem::file_size(filePath()), before);
  EXPECT_FALSE(std::filesystem::exists(dir_.path() + "/TempReminders"));
  EXPECT_EQ(store_.Compact("Missing"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_.path() + "/Missing"));
  EXPECT_FALSE(std::filesystem::exists(dir_.path() + "/TempReminders"));

  ASSERT_EQ(store_.Open("Reminders"), kOpened);
  ReminderList reminders;
  ASSERT_EQ(store_.ListReminders(&work, &reminders), kRemindersRead);
  ASSERT_EQ(reminders.size(), 10u);
  EXPECT_EQ(reminders[0]->name, "r1");
  EXPECT_EQ(reminders[0]->note, std::string(3000, 'n'));
}

TEST_F(ReminderStoreTest, OperationsWithoutAnOpenFile) {
  CReminderStore closed(dir_.path());
  ReminderTypeRecord type = typeNamed("Work");
  ReminderRecord reminder = reminderNamed("x");
  reminder.id = 1;
  TypeList types;
  ReminderList reminders;
  int count = 0;
  EXPECT_EQ(closed.AddType(&type), kNotOpen);
  EXPECT_EQ(closed.ModifyType(&type, &type), kNotOpen);
  EXPECT_EQ(closed.DeleteType(&type), kDeleteTypeFailed);
  EXPECT_EQ(closed.ListTypes(&types), kNotOpen);
  std::string element;
  EXPECT_EQ(closed.FindTypeId(&type, &element), kFindTypeFailed);
  EXPECT_EQ(closed.AddReminder(&type, &reminder), kNotOpen);
  EXPECT_EQ(closed.ModifyReminder(&type, &reminder), kNotOpen);
  EXPECT_EQ(closed.DeleteReminder(&type, &reminder), kNotOpen);
  EXPECT_EQ(closed.ListReminders(&type, &reminders), kNotOpen);
  EXPECT_EQ(closed.CountReminders(&type, &count), kNotOpen);
  EXPECT_EQ(closed.GetReminder(&type, 1, &reminder), kNotOpen);
}

TEST_F(ReminderStoreTest, TypesGetNumbersAndNamesCompareWithoutCase) {
  ReminderTypeRecord work = typeNamed("Work");
  ReminderTypeRecord home = typeNamed("Home");
  EXPECT_EQ(store_.AddType(&work), kTypeAdded);
  EXPECT_EQ(work.id, 0);  // the caller's record is not changed
  EXPECT_EQ(store_.AddType(&home), kTypeAdded);
  ReminderTypeRecord shouting = typeNamed("WORK");
  EXPECT_EQ(store_.AddType(&shouting), kTypeExists);
  EXPECT_EQ(store_.AddType(nullptr), kAddTypeFailed);

  std::string element;
  EXPECT_EQ(store_.FindTypeId(&shouting, &element), kTypeFound);
  EXPECT_EQ(element, "C        1");
  EXPECT_EQ(store_.FindTypeId(&home, &element), kTypeFound);
  EXPECT_EQ(element, "C        2");
  ReminderTypeRecord missing = typeNamed("Garden");
  EXPECT_EQ(store_.FindTypeId(&missing, &element), kNoSuchType);

  TypeList list;
  ASSERT_EQ(store_.ListTypes(&list), kTypesListed);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->id, 1);
  EXPECT_EQ(list[0]->name, "Work");
  EXPECT_EQ(list[0]->reserved1, 1);
  EXPECT_EQ(list[1]->id, 2);
  EXPECT_EQ(CReminderStore::FreeTypeList(&list), kListFreed);
  EXPECT_TRUE(list.empty());
}

TEST_F(ReminderStoreTest, TypesSurviveReopenAndListInTheFilesOrder) {
  for (int i = 1; i <= 11; ++i) {
    ReminderTypeRecord type = typeNamed("T" + std::to_string(i));
    ASSERT_EQ(store_.AddType(&type), kTypeAdded);
  }
  ASSERT_EQ(store_.Close(), kClosed);
  ASSERT_EQ(store_.Open("Reminders"), kOpened);
  std::vector<std::string> names = typeNames();
  ASSERT_EQ(names.size(), 11u);
  // Element names are all ten characters, so they list by number.
  EXPECT_EQ(names.front(), "T1");
  EXPECT_EQ(names.back(), "T11");
}

TEST_F(ReminderStoreTest, DeletingTheHighestTypeGivesItsNumberAgainWithoutReminders) {
  ReminderTypeRecord work = typeNamed("Work");
  ReminderTypeRecord home = typeNamed("Home");
  ASSERT_EQ(store_.AddType(&work), kTypeAdded);
  ASSERT_EQ(store_.AddType(&home), kTypeAdded);
  ReminderRecord call = reminderNamed("Call");
  ASSERT_EQ(store_.AddReminder(&home, &call), kReminderAdded);
  EXPECT_EQ(store_.DeleteType(&home), kTypeDeleted);
  EXPECT_EQ(store_.DeleteType(&home), kNoSuchType);

  ReminderTypeRecord garden = typeNamed("Garden");
  ASSERT_EQ(store_.AddType(&garden), kTypeAdded);
  std::string element;
  EXPECT_EQ(store_.FindTypeId(&garden, &element), kTypeFound);
  EXPECT_EQ(element, "C        2");
  int count = -1;
  EXPECT_EQ(store_.CountReminders(&garden, &count), kRemindersRead);
  EXPECT_EQ(count, 0);
}

TEST_F(ReminderStoreTest, DeletingATypeThatNeverHadRemindersSucceeds) {
  ReminderTypeRecord work = typeNamed("Work");
  ASSERT_EQ(store_.AddType(&work), kTypeAdded);
  EXPECT_EQ(store_.DeleteType(&work), kTypeDeleted);
  EXPECT_TRUE(typeNames().empty());
  EXPECT_EQ(store_.DeleteType(nullptr), kDeleteTypeFailed);
}

TEST_F(ReminderStoreTest, RenamingATypeKeepsItsNumberAndRefusesAnotherTypesName) {
  ReminderTypeRecord longName = typeNamed("A rather long type name");
  ReminderTypeRecord other = typeNamed("Other");
  ASSERT_EQ(store_.AddType(&longName), kTypeAdded);
  ASSERT_EQ(store_.AddType(&other), kTypeAdded);
  ReminderRecord call = reminderNamed("Call");
  ASSERT_EQ(store_.AddReminder(&longName, &call), kReminderAdded);

  ReminderTypeRecord shortName = typeNamed("Short");
  EXPECT_EQ(store_.ModifyType(&longName, &shortName), kTypeModified);
  EXPECT_EQ(typeNames(), (std::vector<std::string>{"Short", "Other"}));
  ReminderRecord read;
  EXPECT_EQ(store_.GetReminder(&shortName, 1, &read), kRemindersRead);
  EXPECT_EQ(read.name, "Call");

  ReminderTypeRecord otherCase = typeNamed("OTHER");
  EXPECT_EQ(store_.ModifyType(&shortName, &otherCase), kTypeExists);
  EXPECT_EQ(store_.ModifyType(&other, &otherCase), kTypeModified);  // its own name in new case
  EXPECT_EQ(store_.ModifyType(&longName, &shortName), kNoSuchType);
  EXPECT_EQ(store_.ModifyType(nullptr, &shortName), kModifyTypeFailed);
  EXPECT_EQ(typeNames(), (std::vector<std::string>{"Short", "OTHER"}));

  // The shorter record leaves the stream longer than it; the rest is ignored.
  ASSERT_EQ(store_.Close(), kClosed);
  compound::Storage root;
  ASSERT_EQ(compound::openFile(filePath(), compound::Access::read, root), compound::Result::ok);
  compound::Storage types;
  ASSERT_EQ(root.openStorage(u"ReminderTypes", compound::Access::read, types), compound::Result::ok);
  std::vector<compound::ElementInfo> elements;
  ASSERT_EQ(types.enumerate(elements), compound::Result::ok);
  ASSERT_FALSE(elements.empty());
  EXPECT_EQ(elements[0].size, kTypeRecordFixedBytes + std::string("A rather long type name").size());
}

TEST_F(ReminderStoreTest, RemindersAreNumberedPerTypeAndReadBack) {
  ReminderTypeRecord work = typeNamed("Work");
  ReminderTypeRecord home = typeNamed("Home");
  ASSERT_EQ(store_.AddType(&work), kTypeAdded);
  ASSERT_EQ(store_.AddType(&home), kTypeAdded);
  ReminderRecord a = reminderNamed("a");
  ReminderRecord b = reminderNamed("b");
  ReminderRecord c = reminderNamed("c");
  ASSERT_EQ(store_.AddReminder(&work, &a), kReminderAdded);
  ASSERT_EQ(store_.AddReminder(&work, &b), kReminderAdded);
  ASSERT_EQ(store_.AddReminder(&home, &c), kReminderAdded);
  EXPECT_EQ(a.id, 1u);
  EXPECT_EQ(b.id, 2u);
  EXPECT_EQ(c.id, 1u);

  ReminderRecord read;
  read.typeName = "kept";
  ASSERT_EQ(store_.GetReminder(&work, 2, &read), kRemindersRead);
  EXPECT_TRUE(sameStoredFields(read, b));
  EXPECT_EQ(read.typeName, "kept");
  EXPECT_EQ(store_.GetReminder(&work, 3, &read), kReadRemindersFailed);
  EXPECT_EQ(store_.GetReminder(&work, 0, &read), kNoSuchReminder);
  ReminderTypeRecord missing = typeNamed("Garden");
  EXPECT_EQ(store_.GetReminder(&missing, 1, &read), kNoSuchType);
  EXPECT_EQ(store_.AddReminder(&missing, &a), kNoSuchType);
  EXPECT_EQ(store_.AddReminder(&work, nullptr), kAddReminderFailed);

  ReminderList list;
  ASSERT_EQ(store_.ListReminders(&work, &list), kRemindersRead);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->name, "a");
  EXPECT_EQ(list[1]->name, "b");
  EXPECT_EQ(CReminderStore::FreeReminderList(&list), kListFreed);
  int count = 0;
  EXPECT_EQ(store_.CountReminders(&home, &count), kRemindersRead);
  EXPECT_EQ(count, 1);
}

TEST_F(ReminderStoreTest, ModifyAndDeleteReminders) {
  ReminderTypeRecord work = typeNamed("Work");
  ASSERT_EQ(store_.AddType(&work), kTypeAdded);
  ReminderRecord a = reminderNamed("a long reminder name");
  ReminderRecord b = reminderNamed("b");
  ASSERT_EQ(store_.AddReminder(&work, &a), kReminderAdded);
  ASSERT_EQ(store_.AddReminder(&work, &b), kReminderAdded);

  a.name = "short";
  a.occurrenceCount = 3;
  EXPECT_EQ(store_.ModifyReminder(&work, &a), kReminderModified);
  ReminderRecord read;
  ASSERT_EQ(store_.GetReminder(&work, a.id, &read), kRemindersRead);
  EXPECT_TRUE(sameStoredFields(read, a));

  ReminderRecord unsaved = reminderNamed("new");
  EXPECT_EQ(store_.ModifyReminder(&work, &unsaved), kNoSuchReminder);
  EXPECT_EQ(store_.DeleteReminder(&work, &unsaved), kNoSuchReminder);
  unsaved.id = 9;
  EXPECT_EQ(store_.ModifyReminder(&work, &unsaved), kNoSuchReminder);
  EXPECT_EQ(store_.DeleteReminder(&work, &unsaved), kNoSuchReminder);

  EXPECT_EQ(store_.DeleteReminder(&work, &b), kReminderDeleted);
  EXPECT_EQ(store_.GetReminder(&work, b.id, &read), kReadRemindersFailed);
  ReminderRecord again = reminderNamed("again");
  ASSERT_EQ(store_.AddReminder(&work, &again), kReminderAdded);
  EXPECT_EQ(again.id, 2u);  // the highest number is given again
}

TEST_F(ReminderStoreTest, ListingATypeWithoutStorageCreatesIt) {
  ReminderTypeRecord work = typeNamed("Work");
  ASSERT_EQ(store_.AddType(&work), kTypeAdded);
  ReminderList list;
  EXPECT_EQ(store_.ListReminders(&work, &list), kRemindersRead);
  EXPECT_TRUE(list.empty());
  std::string element;
  ASSERT_EQ(store_.FindTypeId(&work, &element), kTypeFound);
  EXPECT_EQ(store_.DeleteTypeStorage(element), kTypeStorageDeleted);
  EXPECT_EQ(store_.DeleteTypeStorage(element), kDeleteTypeStorageFailed);
}

// Records that cannot be read are passed over by every walk and named once;
// the types and reminders around them stay usable, and the damaged bytes
// stay in the file as they were.
TEST_F(ReminderStoreTest, RecordsThatCannotBeReadArePassedOverAndNamedOnce) {
  ReminderTypeRecord work = typeNamed("Work");
  ASSERT_EQ(store_.AddType(&work), kTypeAdded);
  ReminderRecord kept = reminderNamed("Kept");
  ASSERT_EQ(store_.AddReminder(&work, &kept), kReminderAdded);
  ReminderRecord broken = reminderNamed("Broken");
  ASSERT_EQ(store_.AddReminder(&work, &broken), kReminderAdded);
  ReminderRecord garbled = reminderNamed("Garbled");
  ASSERT_EQ(store_.AddReminder(&work, &garbled), kReminderAdded);
  ASSERT_EQ(store_.Close(), kClosed);
  // Reminder 2 cut short after its name, reminder 3 unreadable from its
  // first byte, and a type 9 whose record is cut short.
  std::vector<std::uint8_t> brokenBytes;
  ASSERT_EQ(WriteReminderRecord(broken, brokenBytes), RecordCodecResult::Ok);
  brokenBytes.resize(12 + 2 + broken.name.size() + 3);
  const std::vector<std::uint8_t> garbledBytes = {0x01, 0x02, 0x03};
  const std::vector<std::uint8_t> typeBytes = {0x09, 0x00, 0x01};
  ASSERT_TRUE(testing::overwriteStream(filePath(), {u"RemindersData", u"C        1"}, u"R        2", brokenBytes));
  ASSERT_TRUE(testing::overwriteStream(filePath(), {u"RemindersData", u"C        1"}, u"R        3", garbledBytes));
  ASSERT_TRUE(testing::overwriteStream(filePath(), {u"ReminderTypes"}, u"C        9", typeBytes));

  ASSERT_EQ(store_.Open("Reminders"), kOpened);
  EXPECT_EQ(typeNames(), std::vector<std::string>{"Work"});
  ReminderList reminders;
  ASSERT_EQ(store_.ListReminders(&work, &reminders), kRemindersRead);
  ASSERT_EQ(reminders.size(), 1u);
  EXPECT_EQ(reminders[0]->name, "Kept");
  CReminderStore::FreeReminderList(&reminders);
  EXPECT_EQ(store_.BuildPending(), kRemindersRead);
  const std::vector<UnreadableRecord> expected = {
      {"", 9, 0, ""}, {"Work", 1, 2, "Broken"}, {"Work", 1, 3, ""}};
  std::vector<UnreadableRecord> noted = store_.TakeUnreadableRecords();
  std::sort(noted.begin(), noted.end(), [](const UnreadableRecord& a, const UnreadableRecord& b) {
    return std::tie(a.typeName, a.reminderNumber) < std::tie(b.typeName, b.reminderNumber);
  });
  EXPECT_EQ(noted, expected);

  // Walked again: nothing new to name. The type and the reminder that can
  // be read are changed as usual, and a new type gets a number past the
  // damaged one.
  ASSERT_EQ(store_.ListReminders(&work, &reminders), kRemindersRead);
  CReminderStore::FreeReminderList(&reminders);
  EXPECT_TRUE(store_.TakeUnreadableRecords().empty());
  kept.note = "changed";
  EXPECT_EQ(store_.ModifyReminder(&work, &kept), kReminderModified);
  ReminderTypeRecord home = typeNamed("Home");
  ASSERT_EQ(store_.AddType(&home), kTypeAdded);
  std::string element;
  ASSERT_EQ(store_.FindTypeId(&home, &element), kTypeFound);
  EXPECT_EQ(element, "C       10");
  ReminderRecord read;
  EXPECT_EQ(store_.GetReminder(&work, broken.id, &read), kReadRemindersFailed);
  ASSERT_EQ(store_.Close(), kClosed);
  EXPECT_EQ(testing::readStream(filePath(), {u"RemindersData", u"C        1"}, u"R        2"), brokenBytes);
  EXPECT_EQ(testing::readStream(filePath(), {u"ReminderTypes"}, u"C        9"), typeBytes);
}

}  // namespace
}  // namespace quorix::reminders

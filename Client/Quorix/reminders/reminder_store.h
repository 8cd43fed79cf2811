// The user's reminder types and reminders in one compound file ("Reminders"
// in the client's working directory):
//
//   ReminderTypes/            storage, one stream per type
//     C        1              packed ReminderTypeRecord of type 1
//   RemindersData/            storage, one storage per type
//     C        1/             the reminders of type 1
//       R        1            packed ReminderRecord of reminder 1
//
// Element names come from element_names.h. Type numbers are the highest 'C'
// number plus one; reminder numbers are counted per type the same way.
//
// Every operation answers with a small positive code for its kind of success
// and a negative code per failure (the windows turn them into messages).
//
// Invariants:
//  - The file is opened direct, read-write and exclusive. Each change is
//    written by one commit, which replaces the file atomically; what was
//    changed but not committed when an operation fails is dropped by reopening
//    the file, so a failed rewrite never leaves a partly written record.
//  - A file that exists but is not a sound compound file is reported (-3) and
//    left as it is; it is never replaced by an empty one.
//  - The store never closes the file in its destructor; the owner calls Close.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Client/Quorix/reminders/reminder_records.h"
#include "Platform/compound/compound.h"

namespace quorix::reminders {

namespace store_code {
inline constexpr int kOpened = 1;
inline constexpr int kClosed = 2;
inline constexpr int kTypeAdded = 3;
inline constexpr int kTypeModified = 4;
inline constexpr int kTypeDeleted = 5;
inline constexpr int kTypesListed = 6;
inline constexpr int kReminderAdded = 7;
inline constexpr int kReminderModified = 8;
inline constexpr int kReminderDeleted = 9;
inline constexpr int kRemindersRead = 10;
inline constexpr int kListFreed = 1;
inline constexpr int kTypeFound = 1001;
inline constexpr int kTypeStorageDeleted = 1002;

inline constexpr int kOutOfMemory = -1;
inline constexpr int kAlreadyOpen = -2;
inline constexpr int kCannotOpen = -3;
inline constexpr int kNotOpen = -4;
inline constexpr int kTypeExists = -5;
inline constexpr int kAddTypeFailed = -6;
inline constexpr int kModifyTypeFailed = -7;
inline constexpr int kDeleteTypeFailed = -8;
inline constexpr int kNoSuchType = -9;
inline constexpr int kListTypesFailed = -10;
inline constexpr int kAddReminderFailed = -11;
inline constexpr int kModifyReminderFailed = -12;
inline constexpr int kDeleteReminderFailed = -13;
inline constexpr int kReadRemindersFailed = -14;
inline constexpr int kNoSuchReminder = -15;
inline constexpr int kFindTypeFailed = -1001;
inline constexpr int kDeleteTypeStorageFailed = -1002;
}  // namespace store_code

inline constexpr std::size_t kMaxReminderFileName = 31;

using TypeList = std::vector<std::unique_ptr<ReminderTypeRecord>>;
using ReminderList = std::vector<std::unique_ptr<ReminderRecord>>;

class CReminderStore {
 public:
  // File names given to Open are taken inside `workingDirectory` (the
  // client's working directory; empty means the process's current one).
  explicit CReminderStore(std::string workingDirectory = {});
  virtual ~CReminderStore();
  CReminderStore(const CReminderStore&) = delete;
  CReminderStore& operator=(const CReminderStore&) = delete;

  // 1; -2 a file is already open; -3 the name is empty, longer than 31
  // characters or holds a path separator, the file is damaged (left as it
  // is), already open elsewhere, or cannot be created or given its two
  // storages (nothing stays open then).
  int Open(const char* fileName);
  // 2; -4 no file is open.
  int Close();
  bool IsOpen() const { return static_cast<bool>(root_); }

  // Only `name` of a type argument is read. Names compare without case.
  int AddType(const ReminderTypeRecord* type);
  int ModifyType(const ReminderTypeRecord* oldType, const ReminderTypeRecord* newType);
  int DeleteType(const ReminderTypeRecord* type);
  int ListTypes(TypeList* list);
  static int FreeTypeList(TypeList* list);
  // 1001 and the type's 'C' element name (8-bit) in elementName.
  int FindTypeId(const ReminderTypeRecord* type, std::string* elementName);
  int DeleteTypeStorage(const std::string& elementName);

  int AddReminder(const ReminderTypeRecord* type, ReminderRecord* reminder);
  int ModifyReminder(const ReminderTypeRecord* type, const ReminderRecord* reminder);
  int DeleteReminder(const ReminderTypeRecord* type, const ReminderRecord* reminder);
  int ListReminders(const ReminderTypeRecord* type, ReminderList* list);
  int CountReminders(const ReminderTypeRecord* type, int* count);
  int GetReminder(const ReminderTypeRecord* type, std::uint32_t id, ReminderRecord* reminder);
  static int FreeReminderList(ReminderList* list);

 private:
  enum class Walk { found, notFound, failed };
  struct TypeMatch {
    std::u16string elementName;
    ReminderTypeRecord record;
  };
  // Reads every type stream of `types`, looking for `lowerName` (lower-cased);
  // with `all`, appends every type instead and never matches.
  Walk findTypeIn(quorix::compound::Storage& types, const std::string& lowerName,
                  TypeMatch& match, TypeList* all);
  // Opens "RemindersData" and the type's storage under it, creating each
  // when missing (createData false: "RemindersData" must exist).
  quorix::compound::Result openTypeStorage(const std::string& typeElement, bool createData,
                                           quorix::compound::Storage& data,
                                           quorix::compound::Storage& typeStorage);
  // Runs one operation; when it fails, drops whatever it changed (revert,
  // or a reopen after a failed commit) so the file keeps its last state.
  template <typename Body>
  int guarded(Body&& body);
  // One guarded operation on a type's reminder storage: finds the type
  // (kNoSuchType when absent), opens its storage and runs body on it; when
  // body succeeds the storages are released, the change saved and then
  // `saved` runs. Other failures, and a failed save, give `failed`.
  template <typename Body, typename Saved>
  int withTypeStorage(const ReminderTypeRecord* type, bool createData, int failed, Body&& body, Saved&& saved);
  bool commitChanges();
  void reopenAfterFailure();
  int findType(const ReminderTypeRecord* type, std::string& elementName);

  bool commitFailed_ = false;

  std::string workingDirectory_;
  std::string path_;
  quorix::compound::Storage root_;
};

}  // namespace quorix::reminders

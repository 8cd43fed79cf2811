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
//  - A file that exists but is not a sound compound file is moved aside,
//    whole, under its name with ".damaged" added (and "-2", "-3" ... while
//    that name is taken), and an empty store is started in its place; the
//    owner learns once where the old file went (TakeDamagedFileNote). A file
//    that is only in use elsewhere is refused (-3) and left alone.
//  - The store never closes the file in its destructor; the owner calls Close.
//  - A type or reminder stream that cannot be read as its record is passed
//    over by every walk (it is neither listed, found, queued nor counted)
//    and left in the file as it is; the owner learns of it once per run
//    (TakeUnreadableRecords), so one damaged record never silences the rest.
//
// The store also keeps the pending list: copies of the reminders that go off
// within the next hour or whose occurrence passed without going off
// (pending_list.cpp). Each occurrence is posted once per run of the program,
// whether or not its count could be written.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Client/Quorix/reminders/reminder_records.h"
#include "Platform/time/clock.h"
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
// The pending list looks this far ahead.
inline constexpr unsigned kPendingWindowMinutes = 60;
// Compaction writes the copy under this name in the working directory.
inline constexpr const char* kCompactionFileName = "TempReminders";
// A file is compacted only when the room no reminder holds is at least this
// much, and at least a quarter of the file: less is not worth a whole copy
// written and synced.
inline constexpr std::uint64_t kCompactionMinimumRoom = 16 * 1024;

using TypeList = std::vector<std::unique_ptr<ReminderTypeRecord>>;
using ReminderList = std::vector<std::unique_ptr<ReminderRecord>>;

// The window a due reminder is posted to (the main frame's, in the
// program); it owns the copy it receives.
class ReminderDueWindow {
 public:
  virtual ~ReminderDueWindow() = default;
  virtual void PostReminderDue(int message, std::unique_ptr<ReminderRecord> copy) = 0;
};

// A record of the file that could not be read: the type it belongs to
// (typeName empty when it is the type record itself that cannot be read),
// the numbers of its elements, and the reminder's name when that much of it
// could still be read.
struct UnreadableRecord {
  std::string typeName;
  std::uint32_t typeNumber = 0;
  std::uint32_t reminderNumber = 0;  // 0: the type record
  std::string reminderName;

  friend bool operator==(const UnreadableRecord&, const UnreadableRecord&) = default;
};

class CReminderStore {
 public:
  // File names given to Open are taken inside `workingDirectory` (the
  // client's working directory; empty means the process's current one).
  // "now" of the pending list comes from the clock, in the clock's zone.
  explicit CReminderStore(std::string workingDirectory = {},
                          const platform::Clock& clock = platform::systemClock());
  virtual ~CReminderStore();
  CReminderStore(const CReminderStore&) = delete;
  CReminderStore& operator=(const CReminderStore&) = delete;

  // 1; -2 a file is already open; -3 the name is empty, longer than 31
  // characters or holds a path separator, the file is open elsewhere, a
  // damaged file cannot be moved aside, or the file cannot be created or
  // given its two storages (nothing stays open then).
  int Open(const char* fileName);
  // 2; -4 no file is open.
  int Close();
  bool IsOpen() const { return static_cast<bool>(root_); }
  // Where the last Open moved a damaged file (its full path), once; empty
  // when it moved none or the note was taken already.
  std::string TakeDamagedFileNote();
  // The records that walks passed over since the last call, each reported
  // once in the life of the store object.
  std::vector<UnreadableRecord> TakeUnreadableRecords();
  // Copies the named file, element by element, into "TempReminders" and puts
  // the copy in its place, which leaves out the space that rewrites and
  // deletions left in the file; a file with less such room than is worth
  // it (kCompactionMinimumRoom) is left as it is. Only while no file is
  // open: 1 (compacted, or nothing worth it); -2 a file is open; 0 any
  // failure, after which the named file is as it was (the copy replaces it
  // in one rename, never before it is written whole).
  int Compact(const char* fileName);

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

  // The pending list (pending_list.cpp).
  // 10; -14, -4 or -1 from the scan. The list is emptied first.
  int BuildPending();
  // Appends to list a copy of every reminder that goes off within minutes of
  // now or whose occurrence passed: 10 (records that cannot be read are
  // passed over); -14 a storage cannot be walked; -4 no file open; -1 out
  // of memory.
  int ScanPending(const SystemTime& now, unsigned minutes, ReminderList* list);
  int ClearPending();
  // Posts a copy of every pending copy that is due and has not been posted
  // in this run; 1.
  int CheckPending(ReminderDueWindow* window, int message);
  // Counts the occurrence of a posted copy and takes that copy off the list:
  // 8, or a failure code of ModifyReminder (the copy is then kept, and not
  // posted again).
  int MarkFired(const ReminderRecord* posted);
  // Rewrites the reminder with the occurrence counted: ModifyReminder's
  // result; -12 for a null reminder.
  int CountOccurrence(const ReminderRecord* reminder, std::uint8_t flag, const SystemTime& time);
  int AddPending(const ReminderTypeRecord* type, const ReminderRecord* reminder);
  int UpdatePending(const ReminderTypeRecord* type, const ReminderRecord* reminder);
  int DropPending(const ReminderTypeRecord* type, const ReminderRecord* reminder);
  // Removes the first copy with the reminder's typeName and id: 1, or 0.
  int RemovePending(const ReminderRecord* reminder);
  const ReminderList& pending() const { return pending_; }
  // The earliest fire time of the pending copies not yet posted in this run;
  // none when there is no such copy.
  std::optional<SystemTime> NextUnpostedFireTime() const;
  // Called (on the thread that changes it) after every change of the
  // pending list: a rebuild, a reminder added, changed or deleted, a type
  // renamed or deleted, an occurrence counted. The frame arms its check
  // timer from it.
  void SetPendingChanged(std::function<void()> changed) { pendingChanged_ = std::move(changed); }
  const platform::Clock& clock() const { return clock_; }

 private:
  enum class Walk { found, notFound, failed };
  struct TypeMatch {
    std::u16string elementName;
    ReminderTypeRecord record;
  };
  // A type as a reminder operation found it.
  struct FoundType {
    std::u16string element;  // its 'C' element
    std::string name;        // its name as stored
  };
  // Reads every type stream of `types`, looking for `lowerName` (lower-cased);
  // with `all`, appends every type instead and never matches. A stream that
  // cannot be read as a type record is noted and passed over.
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
  // (kNoSuchType when absent), opens its storage and runs body on it with
  // the type as found; when body succeeds the storages are released, the
  // change saved and then `saved` runs. Other failures, and a failed save,
  // give `failed`. saved receives the type's name as stored.
  template <typename Body, typename Saved>
  int withTypeStorage(const ReminderTypeRecord* type, bool createData, int failed, Body&& body, Saved&& saved);
  bool commitChanges();
  void reopenAfterFailure();
  // kTypeFound with the type's element name and its name as stored.
  int findType(const ReminderTypeRecord* type, std::string& elementName, std::string* storedName = nullptr);

  // Pending-list helpers.
  using OccurrenceKey = std::tuple<std::string, std::uint32_t, std::uint16_t, std::uint16_t, std::uint16_t,
                                   std::uint16_t, std::uint16_t>;
  static OccurrenceKey keyOf(const ReminderRecord& copy);
  SystemTime nowToTheMinute() const;
  // Queues a copy of the reminder when it goes off within the hour or has a
  // missed occurrence: false only when memory runs out.
  bool queueIfDue(const std::string& typeName, const ReminderRecord& reminder, const SystemTime& now,
                  unsigned minutes, ReminderList* list);
  int removePending(const std::string& typeName, std::uint32_t id, const SystemTime* fireTime);
  void dropPendingOfType(const std::string& typeName);
  void renamePendingType(const std::string& oldName, const std::string& newName);
  // Moves a damaged file aside; false when no free name could be had.
  bool moveAside(const std::string& path);
  // Notes a record that a walk passed over, unless it was noted before.
  void noteUnreadable(const std::u16string& typeElement, const std::u16string& reminderElement,
                      UnreadableRecord record);

  bool commitFailed_ = false;

  std::string workingDirectory_;
  const platform::Clock& clock_;
  std::string path_;
  std::string damagedNote_;
  quorix::compound::Storage root_;
  ReminderList pending_;
  std::function<void()> pendingChanged_;
  void notifyPendingChanged() {
    if (pendingChanged_) pendingChanged_();
  }
  // Occurrences posted in this run (type name, id, fire time to the minute).
  std::set<OccurrenceKey> posted_;
  // Records passed over: those noted in this run (by their element names),
  // and those not yet taken by the owner.
  std::set<std::pair<std::u16string, std::u16string>> unreadableNoted_;
  std::vector<UnreadableRecord> unreadableToReport_;
};

}  // namespace quorix::reminders

// The client's notes on disk. Every notes folder is one compound file
// <base>/Notes/<folder name>; every note in it is two streams, its header
// ('C' element of the note id, the packed NoteRecord) and its body ('D'
// element of the same id, the note's rich text). Inbox, Sent, Draft and
// Trash always exist; users add, rename and delete their own folders.
//
// Invariants:
//  - The store holds no open file between operations: each operation opens,
//    works, commits what it changed and releases.
//  - Every operation runs under the store's one lock, held for the whole
//    operation. Folder files are opened exclusively, so two operations on one
//    folder at once would make the second fail; the post office takes the
//    same lock (Lock()) around its own use of folder files.
//  - A folder file that exists but does not open as a sound compound file is
//    reported by the operation's failure code and never replaced, removed or
//    renamed.
//  - A moved note is written and committed in its destination before it is
//    removed from its source.
//  - Folder files are opened transacted: the streams of one change (a note's
//    header and body) reach the disk together, with one commit of the folder,
//    or not at all. A change that fails part-way is reverted, so a crash or a
//    full disk never leaves a note that lists but cannot be opened.
//
// Results: every operation returns its own positive code for success and a
// negative code per failure (the constants below); the store shows no
// message and writes no log.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Client/Quorix/notes/note_record.h"
#include "Platform/compound/compound.h"

namespace quorix::client {

namespace notes_code {
// Successes.
inline constexpr int kDone = 1;  // SetBasePath, CreateDefaultFolders, the Free operations
inline constexpr int kBackupMade = 2;
inline constexpr int kMigrated = 3;
inline constexpr int kFolderAdded = 4;
inline constexpr int kFolderRenamed = 5;
inline constexpr int kFolderDeleted = 6;
inline constexpr int kFoldersListed = 7;  // also OpenFolder
inline constexpr int kHeadersRead = 8;
inline constexpr int kNotesCopied = 9;
inline constexpr int kNotesDeleted = 10;
inline constexpr int kNoteOpened = 11;
// Failures.
inline constexpr int kDefaultFolderFailed = -1;
inline constexpr int kBackupFailed = -2;
inline constexpr int kOutOfMemory = -3;
inline constexpr int kFolderExists = -5;
inline constexpr int kAddFolderFailed = -6;
inline constexpr int kRenameFolderFailed = -7;
inline constexpr int kDeleteFolderFailed = -8;
inline constexpr int kNoSuchFolder = -9;
inline constexpr int kReadHeadersFailed = -11;
inline constexpr int kCopyNotesFailed = -12;
inline constexpr int kDeleteNotesFailed = -13;
inline constexpr int kOpenFailed = -14;
// Inner steps.
inline constexpr int kAllHeadersRead = 1001;
inline constexpr int kNoteCopied = 1002;
inline constexpr int kNoteDestroyed = 1003;
inline constexpr int kInnerOutOfMemory = -1001;
inline constexpr int kInnerReadFailed = -1002;
inline constexpr int kInnerCopyFailed = -1003;
inline constexpr int kInnerDestroyFailed = -1004;
}  // namespace notes_code

inline constexpr const char* kNotesDirectory = "Notes";
inline constexpr const char* kNotesBackupDirectory = "NotesBackup";
inline constexpr const char* kOldNotesFile = "PostData";
inline constexpr const char* kInboxFolder = "Inbox";
inline constexpr const char* kSentFolder = "Sent";
inline constexpr const char* kDraftFolder = "Draft";
inline constexpr const char* kTrashFolder = "Trash";

// Notes that left a folder: moved into another (destination and new ids
// set) or destroyed for good (destination empty). Folder names are the
// stored names of the folder files.
struct NotesChange {
  std::string source;
  std::vector<std::uint32_t> oldIds;
  std::string destination;
  std::vector<std::uint32_t> newIds;
};

class CNotesStore {
 public:
  // The base directory is the process's current directory.
  CNotesStore();
  CNotesStore(const CNotesStore&) = delete;
  CNotesStore& operator=(const CNotesStore&) = delete;

  int SetBasePath(const std::string& path);

  // The store's lock, for callers that open folder files themselves (the
  // post office). The same thread may call store operations while holding it.
  std::unique_lock<std::recursive_mutex> Lock() const;

  // Opens (or, only when the file does not exist, creates) Inbox, Sent, Draft
  // and Trash under <base>/Notes. -1 for the first that cannot be opened or
  // created; a damaged one is left as it is.
  int CreateDefaultFolders();

  // Copies <base>/PostData into <base>/NotesBackup/PostData. -2 when there is
  // no PostData, a backup already exists (left as it is) or the copy failed
  // (no half backup is left behind).
  int BackupPostData();
  // Moves the notes of the old single notes file into Inbox, Sent and Draft,
  // after a backup copy exists. 3 when done or when there is no PostData.
  int MigratePostData();

  int AddFolder(const std::string& name);
  int RenameFolder(const std::string& oldName, const std::string& newName);
  int DeleteFolder(const std::string& name);
  // The stored names of the folder files that open as compound files.
  int ListFolders(std::vector<std::string>& names);
  // 7 with the folder's storage open read-write and transacted: what the
  // caller writes reaches the file only when it commits the storage (the
  // caller commits and releases it).
  int OpenFolder(const std::string& name, compound::Storage& storage);

  // Told, on the thread of the operation and under the store's lock, of
  // every note that a move or a delete took out of its folder (also when
  // the operation stopped part-way), so that open windows follow their
  // notes. Copies that keep the source are not reported.
  void setChangeListener(std::function<void(const NotesChange&)> listener);

  // Tests: opens folder files (by path) through this instead of the disk.
  using FolderFileOpener = std::function<compound::Result(const std::string& path, compound::Storage& out)>;
  void setFolderFileOpenerForTesting(FolderFileOpener opener);

  // 11 with the header in `record` (its folder set to the folder's stored
  // name), the folder open in `storage` and the body open for reading in
  // `body`; the caller releases both. On failure nothing stays open.
  int OpenNote(const std::string& folder, std::uint32_t noteId, NoteRecord& record,
               compound::Storage& storage, compound::Stream& body);

  // The headers of every note of the folder (by name, or with byName false
  // the path of a compound file) in element order. Headers that do not parse
  // are skipped. On failure the list is left empty.
  int ReadFolderHeaders(const std::string& folder, std::vector<NoteRecord>& headers, bool byName);
  int FreeHeaderList(std::vector<NoteRecord>& headers);

  // Copies (keep) or moves the listed notes in order; each entry becomes the
  // note's id in the destination. Stops at the first failure; the notes
  // already done stay done.
  int CopyNotes(const std::string& source, std::vector<std::uint32_t>& noteIds,
                const std::string& destination, bool byName, bool keep);
  // Outside Trash: moves the notes into Trash (entries become the new ids).
  // In Trash: destroys every non-zero id for good.
  int DeleteNotes(const std::string& folder, std::vector<std::uint32_t>& noteIds, bool byName);

 private:
  std::string notesDirectory() const;
  std::string folderPath(const std::string& fileName) const;
  // Resolves a folder argument to a file path: by name (checked, found
  // ignoring case) or as a path. badNameCode for an empty or unsafe name,
  // kNoSuchFolder when it is not there.
  int resolveFolder(const std::string& folder, bool byName, int badNameCode, std::string* path) const;
  // Opens a resolved folder file read-write: kNoSuchFolder when the file is
  // missing, failureCode for any other failure (damaged, in use, I/O).
  int openFolderFile(const std::string& path, int failureCode, compound::Storage& storage) const;

  int ReadAllHeaders(compound::Storage& storage, const std::string& folderName, std::vector<NoteRecord>& headers);
  // *done counts the notes copied before a failure stopped the list.
  int CopyNoteList(compound::Storage& source, std::vector<std::uint32_t>& noteIds, compound::Storage& destination,
                   bool keep, std::size_t* done = nullptr);
  void reportChange(const std::string& sourcePath, const std::vector<std::uint32_t>& oldIds,
                    const std::string& destinationPath, const std::vector<std::uint32_t>& newIds,
                    std::size_t done);
  int CopyNote(compound::Storage& source, std::uint32_t& noteId, compound::Storage& destination, bool keep);
  int DestroyNote(compound::Storage& storage, std::uint32_t noteId);

  mutable std::recursive_mutex lock_;
  std::string base_;
  FolderFileOpener opener_;
  std::function<void(const NotesChange&)> listener_;
};

}  // namespace quorix::client

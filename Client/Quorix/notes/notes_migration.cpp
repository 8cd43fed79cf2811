// The single notes file of an older version, <base>/PostData: its backup
// copy and the move of its notes into Inbox, Sent and Draft.
//
// Order: the backup copy <base>/NotesBackup/PostData is made (or found from
// an earlier run) before any note leaves PostData; PostData itself is
// removed only after every note moved and only when this run made the
// backup. Without a backup nothing is moved.
#include <cerrno>

#include "Client/Quorix/notes/folder_names.h"
#include "Client/Quorix/notes/notes_store.h"
#include "Platform/files/file_io.h"

namespace quorix::client {

using compound::Result;
namespace code = notes_code;

namespace {

bool entryExists(const std::string& path) { return platform::entryKind(path) != platform::PathKind::Missing; }

}  // namespace

int CNotesStore::BackupPostData() {
  std::lock_guard guard(lock_);
  const std::string postData = base_ + "/" + kOldNotesFile;
  const std::string backupDirectory = base_ + "/" + kNotesBackupDirectory;
  const std::string backupPath = backupDirectory + "/" + kOldNotesFile;

  compound::Storage source;
  if (compound::openFile(postData, compound::Access::read, source) != Result::ok) return code::kBackupFailed;
  // Any existing entry, sound or not, is an earlier backup and is kept.
  if (entryExists(backupPath)) return code::kBackupFailed;
  // An entry of that name that is no folder fails the create just below.
  if (const platform::FileStatus made = platform::makeFolder(backupDirectory, 0777);
      !made.ok() && made.error != EEXIST) {
    return code::kBackupFailed;
  }

  compound::Storage backup;
  if (compound::createFile(backupPath, compound::CreateMode::failIfExists, backup) != Result::ok) {
    return code::kBackupFailed;
  }
  const bool copied = source.copyTo(backup) == Result::ok && backup.commit() == Result::ok;
  const bool closed = backup.release() == Result::ok;
  if (!copied || !closed) {
    // A half copy would pass for a backup at the next start: remove it.
    (void)platform::removeFile(backupPath);
    return code::kBackupFailed;
  }
  return code::kBackupMade;
}

int CNotesStore::MigratePostData() {
  std::lock_guard guard(lock_);
  const std::string postData = base_ + "/" + kOldNotesFile;
  const int backup = BackupPostData();

  std::vector<NoteRecord> headers;
  const int read = ReadFolderHeaders(postData, headers, false);
  if (read == code::kNoSuchFolder) return code::kMigrated;
  if (read == code::kOutOfMemory) return code::kOutOfMemory;
  if (read != code::kHeadersRead) return code::kReadHeadersFailed;

  // The notes leave PostData only when a copy of it is safe in NotesBackup.
  if (backup != code::kBackupMade && !entryExists(base_ + "/" + kNotesBackupDirectory + "/" + kOldNotesFile)) {
    return code::kCopyNotesFailed;
  }

  try {
    std::vector<std::uint32_t> received;
    std::vector<std::uint32_t> sent;
    std::vector<std::uint32_t> drafts;
    for (const NoteRecord& header : headers) {
      if ((header.flags & kNoteFlagReceived) != 0) {
        received.push_back(header.noteId);
      } else if ((header.flags & kNoteFlagSent) != 0) {
        sent.push_back(header.noteId);
      } else {
        drafts.push_back(header.noteId);
      }
    }
    FreeHeaderList(headers);
    const std::string notes = base_ + "/" + kNotesDirectory;
    const std::pair<std::vector<std::uint32_t>*, const char*> moves[] = {
        {&received, kInboxFolder}, {&sent, kSentFolder}, {&drafts, kDraftFolder}};
    for (const auto& [ids, folder] : moves) {
      std::string fileName = folder;
      FindFolderEntry(notes, folder, &fileName);
      const int moved = CopyNotes(postData, *ids, notes + "/" + fileName, false, false);
      if (moved == code::kCopyNotesFailed || moved == code::kNoSuchFolder) return code::kCopyNotesFailed;
      if (moved == code::kOutOfMemory) return code::kOutOfMemory;
    }
  } catch (const std::bad_alloc&) {
    return code::kOutOfMemory;
  }

  if (backup == code::kBackupMade) (void)platform::removeFile(postData);
  return code::kMigrated;
}

}  // namespace quorix::client

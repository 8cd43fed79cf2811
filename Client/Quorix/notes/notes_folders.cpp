// The folder operations of the notes store: the base directory, the fixed
// folders, adding, renaming, deleting, listing and opening folder files.
#include <new>

#include "Client/Quorix/notes/folder_names.h"
#include "Client/Quorix/notes/notes_store.h"
#include "Platform/files/file_io.h"
#include "Platform/files/working_folder.h"

namespace quorix::client {

using compound::Result;
namespace code = notes_code;

namespace {

std::string currentDirectory() {
  std::string folder;
  return platform::currentFolder(folder).ok() ? folder : std::string(".");
}

// A folder that exists already counts as made.
bool makeDirectory(const std::string& path) { return platform::makeFolder(path, 0777).ok(); }

}  // namespace

CNotesStore::CNotesStore() : base_(currentDirectory()) {}

int CNotesStore::SetBasePath(const std::string& path) {
  std::lock_guard guard(lock_);
  base_ = path;
  return code::kDone;
}

std::unique_lock<std::recursive_mutex> CNotesStore::Lock() const { return std::unique_lock(lock_); }

std::string CNotesStore::notesDirectory() const { return base_ + "/" + kNotesDirectory; }

std::string CNotesStore::folderPath(const std::string& fileName) const { return notesDirectory() + "/" + fileName; }

int CNotesStore::resolveFolder(const std::string& folder, bool byName, int badNameCode, std::string* path) const {
  if (folder.empty()) return badNameCode;
  if (!byName) {
    *path = folder;
    return code::kDone;
  }
  std::string fileName;
  switch (FindFolderEntry(notesDirectory(), folder, &fileName)) {
    case FolderLookup::found:
      *path = folderPath(fileName);
      return code::kDone;
    case FolderLookup::notFound:
      return code::kNoSuchFolder;
    case FolderLookup::unsafeName:
      break;
  }
  return badNameCode;
}

void CNotesStore::setFolderFileOpenerForTesting(FolderFileOpener opener) {
  std::lock_guard guard(lock_);
  opener_ = std::move(opener);
}

int CNotesStore::openFolderFile(const std::string& path, int failureCode, compound::Storage& storage) const {
  compound::FileOptions transacted;
  transacted.transacted = true;
  const Result opened =
      opener_ ? opener_(path, storage) : compound::openFile(path, compound::Access::readWrite, storage, transacted);
  if (opened == Result::ok) return code::kDone;
  return opened == Result::fileNotFound ? code::kNoSuchFolder : failureCode;
}

int CNotesStore::CreateDefaultFolders() {
  std::lock_guard guard(lock_);
  if (!makeDirectory(notesDirectory())) return code::kDefaultFolderFailed;
  for (const char* name : {kInboxFolder, kSentFolder, kDraftFolder, kTrashFolder}) {
    std::string fileName = name;
    FindFolderEntry(notesDirectory(), name, &fileName);
    compound::Storage storage;
    Result result = compound::openFile(folderPath(fileName), compound::Access::readWrite, storage);
    // Only a missing file is created: a damaged one is reported, never
    // replaced by an empty folder.
    if (result == Result::fileNotFound) {
      result = compound::createFile(folderPath(fileName), compound::CreateMode::failIfExists, storage);
    }
    if (result != Result::ok) return code::kDefaultFolderFailed;
    if (storage.release() != Result::ok) return code::kDefaultFolderFailed;
  }
  return code::kDone;
}

int CNotesStore::AddFolder(const std::string& name) {
  std::lock_guard guard(lock_);
  if (!IsSafeFolderName(name)) return code::kAddFolderFailed;
  try {
    // Any entry of that name in any case, compound file or not, blocks the
    // new folder: creating over it would replace it.
    if (FindFolderEntry(notesDirectory(), name, nullptr) == FolderLookup::found) return code::kFolderExists;
    if (!makeDirectory(notesDirectory())) return code::kAddFolderFailed;
    compound::Storage storage;
    const Result created = compound::createFile(folderPath(name), compound::CreateMode::failIfExists, storage);
    if (created == Result::alreadyExists) return code::kFolderExists;
    if (created != Result::ok || storage.release() != Result::ok) return code::kAddFolderFailed;
    return code::kFolderAdded;
  } catch (const std::bad_alloc&) {
    return code::kOutOfMemory;
  }
}

int CNotesStore::RenameFolder(const std::string& oldName, const std::string& newName) {
  std::lock_guard guard(lock_);
  if (oldName.empty() || !IsSafeFolderName(newName)) return code::kRenameFolderFailed;
  std::string oldPath;
  const int resolved = resolveFolder(oldName, true, code::kRenameFolderFailed, &oldPath);
  if (resolved != code::kDone) return resolved;
  compound::Storage storage;
  const int opened = openFolderFile(oldPath, code::kRenameFolderFailed, storage);
  if (opened != code::kDone) return opened;
  if (storage.release() != Result::ok) return code::kRenameFolderFailed;

  // The new name must not be another entry in any case; changing only the
  // case of the folder's own name is allowed.
  std::string existing;
  if (FindFolderEntry(notesDirectory(), newName, &existing) == FolderLookup::found &&
      folderPath(existing) != oldPath) {
    return code::kRenameFolderFailed;
  }
  if (folderPath(newName) == oldPath) return code::kFolderRenamed;
  return platform::renameWithoutReplacing(oldPath, folderPath(newName)).ok() ? code::kFolderRenamed
                                                                         : code::kRenameFolderFailed;
}

int CNotesStore::DeleteFolder(const std::string& name) {
  std::lock_guard guard(lock_);
  std::string path;
  const int resolved = resolveFolder(name, true, code::kDeleteFolderFailed, &path);
  if (resolved != code::kDone) return resolved;
  compound::Storage storage;
  const int opened = openFolderFile(path, code::kDeleteFolderFailed, storage);
  if (opened != code::kDone) return opened;
  if (storage.release() != Result::ok) return code::kDeleteFolderFailed;
  return platform::removeFile(path).ok() ? code::kFolderDeleted : code::kDeleteFolderFailed;
}

int CNotesStore::ListFolders(std::vector<std::string>& names) {
  std::lock_guard guard(lock_);
  try {
    for (std::string& fileName : ListFolderFiles(notesDirectory())) {
      compound::Storage storage;
      if (compound::openFile(folderPath(fileName), compound::Access::read, storage) != Result::ok) continue;
      storage.release();
      names.push_back(std::move(fileName));
    }
    return code::kFoldersListed;
  } catch (const std::bad_alloc&) {
    return code::kOutOfMemory;
  }
}

int CNotesStore::OpenFolder(const std::string& name, compound::Storage& storage) {
  std::lock_guard guard(lock_);
  std::string path;
  const int resolved = resolveFolder(name, true, code::kOpenFailed, &path);
  if (resolved != code::kDone) return resolved;
  const int opened = openFolderFile(path, code::kOpenFailed, storage);
  return opened == code::kDone ? code::kFoldersListed : opened;
}

}  // namespace quorix::client

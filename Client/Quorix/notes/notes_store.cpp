// The note operations of the notes store: reading headers, opening a note,
// copying and moving notes between folders, deleting them into Trash and
// destroying them there.
#include "Client/Quorix/notes/notes_store.h"

#include <new>

#include "Client/Quorix/notes/folder_names.h"
#include "Client/Quorix/records/element_names.h"
#include "Client/Quorix/notes/stream_helpers.h"

namespace quorix::client {

using compound::Result;
namespace code = notes_code;

namespace {

// The last element of a path ("" for one that ends in "/").
std::string fileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A note element name: 'C' or 'D', then nine columns of blanks and digits.
bool isNoteElementName(const std::string& name) {
  std::uint32_t number = 0;
  return name.size() == kElementNameLength && ParseElementId(name, &number) == 1 &&
         (name[0] == 'D' || IsItemElementName(name) == 1);
}

}  // namespace

int CNotesStore::ReadAllHeaders(compound::Storage& storage, const std::string& folderName,
                                std::vector<NoteRecord>& headers) {
  try {
    std::vector<compound::ElementInfo> elements;
    if (storage.enumerate(elements) != Result::ok) return code::kInnerReadFailed;
    std::vector<NoteRecord> read;
    // Every note has a header and a body element.
    read.reserve(elements.size() / 2 + 1);
    // Each header is read into a copy of one fresh record (a new record reads
    // the profile for its colours, which every header then overwrites).
    NoteRecord fresh;
    fresh.folder = folderName;
    for (const compound::ElementInfo& element : elements) {
      if (element.type != compound::ElementType::stream) continue;
      std::string name;
      WideToAnsi(element.name, name);
      if (!isNoteElementName(name)) return code::kInnerReadFailed;
      if (name[0] != 'C' || element.size == 0) continue;
      read.push_back(fresh);
      if (!ReadNoteHeaderStream(storage, element.name, compound::Access::read, read.back())) read.pop_back();
    }
    headers = std::move(read);
    return code::kAllHeadersRead;
  } catch (const std::bad_alloc&) {
    return code::kInnerOutOfMemory;
  }
}

int CNotesStore::ReadFolderHeaders(const std::string& folder, std::vector<NoteRecord>& headers, bool byName) {
  std::lock_guard guard(lock_);
  headers.clear();
  std::string path;
  int result = resolveFolder(folder, byName, code::kReadHeadersFailed, &path);
  if (result != code::kDone) return result;
  compound::Storage storage;
  result = openFolderFile(path, code::kReadHeadersFailed, storage);
  if (result != code::kDone) return result;
  switch (ReadAllHeaders(storage, fileNameOf(path), headers)) {
    case code::kAllHeadersRead:
      return code::kHeadersRead;
    case code::kInnerOutOfMemory:
      return code::kOutOfMemory;
    default:
      return code::kReadHeadersFailed;
  }
}

int CNotesStore::FreeHeaderList(std::vector<NoteRecord>& headers) {
  headers.clear();
  headers.shrink_to_fit();
  return code::kDone;
}

int CNotesStore::OpenNote(const std::string& folder, std::uint32_t noteId, NoteRecord& record,
                          compound::Storage& storage, compound::Stream& body) {
  std::lock_guard guard(lock_);
  try {
    std::string path;
    int result = resolveFolder(folder, true, code::kOpenFailed, &path);
    if (result != code::kDone) return result;
    compound::Storage opened;
    result = openFolderFile(path, code::kOpenFailed, opened);
    if (result != code::kDone) return result;
    std::u16string headerName;
    std::u16string bodyName;
    if (MakeElementName(noteId, headerName) != 1 || MakeBodyElementName(noteId, bodyName) != 1) {
      return code::kOpenFailed;
    }
    NoteRecord read = record;
    read.folder = fileNameOf(path);
    if (!ReadNoteHeaderStream(opened, headerName, compound::Access::read, read)) return code::kOpenFailed;
    compound::Stream bodyStream;
    if (opened.openStream(bodyName, compound::Access::read, bodyStream) != Result::ok) return code::kOpenFailed;
    record = std::move(read);
    storage = std::move(opened);
    body = std::move(bodyStream);
    return code::kNoteOpened;
  } catch (const std::bad_alloc&) {
    return code::kOpenFailed;
  }
}

int CNotesStore::CopyNote(compound::Storage& source, std::uint32_t& noteId, compound::Storage& destination,
                          bool keep) {
  try {
    std::u16string sourceHeader;
    std::u16string sourceBody;
    if (MakeElementName(noteId, sourceHeader) != 1 || MakeBodyElementName(noteId, sourceBody) != 1) {
      return code::kInnerCopyFailed;
    }
    NoteRecord record;
    if (!ReadNoteHeaderStream(source, sourceHeader, compound::Access::read, record)) return code::kInnerCopyFailed;

    // The header keeps ids in 16 bits: a folder whose next id does not fit
    // takes no more notes rather than store a wrapped id.
    std::uint32_t newId = 0;
    if (NextElementId(&destination, &newId) != 1 || newId > 0xFFFF) return code::kInnerCopyFailed;
    std::u16string newHeader;
    std::u16string newBody;
    if (MakeElementName(newId, newHeader) != 1 || MakeBodyElementName(newId, newBody) != 1) {
      return code::kInnerCopyFailed;
    }
    record.noteId = static_cast<std::uint16_t>(newId);

    // Writes both streams and commits the destination once: the folder is
    // transacted, so until that commit neither stream is on disk, and a
    // failure reverts both.
    auto writeCopy = [&]() {
      compound::Stream header;
      if (destination.createStream(newHeader, compound::CreateMode::replace, header) != Result::ok) return false;
      const bool headerWritten = WriteNoteRecord(&record, &header) == 1;
      if (header.release() != Result::ok || !headerWritten) return false;
      compound::Stream from;
      if (source.openStream(sourceBody, compound::Access::read, from) != Result::ok) return false;
      compound::ElementInfo info;
      if (from.stat(info) != Result::ok) return false;
      compound::Stream to;
      if (destination.createStream(newBody, compound::CreateMode::replace, to) != Result::ok) return false;
      std::uint64_t written = 0;
      if (from.copyTo(to, info.size, nullptr, &written) != Result::ok || written != info.size) return false;
      return to.release() == Result::ok && destination.commit() == Result::ok;
    };
    if (!writeCopy()) {
      destination.revert();
      return code::kInnerCopyFailed;
    }

    // The copy is committed in its destination before the source goes, so a
    // failure or a crash from here on can leave a note twice but never lose it.
    if (!keep) {
      const Result headerGone = source.destroyElement(sourceHeader);
      const Result bodyGone = headerGone == Result::ok ? source.destroyElement(sourceBody) : headerGone;
      if ((bodyGone != Result::ok && bodyGone != Result::notFound) || source.commit() != Result::ok) {
        source.revert();
        return code::kInnerCopyFailed;
      }
    }
    noteId = newId;
    return code::kNoteCopied;
  } catch (const std::bad_alloc&) {
    return code::kInnerOutOfMemory;
  }
}

int CNotesStore::CopyNoteList(compound::Storage& source, std::vector<std::uint32_t>& noteIds,
                              compound::Storage& destination, bool keep, std::size_t* done) {
  if (done != nullptr) *done = 0;
  for (std::uint32_t& noteId : noteIds) {
    std::uint32_t id = noteId;
    const int result = CopyNote(source, id, destination, keep);
    if (result != code::kNoteCopied) return result;
    noteId = id;
    if (done != nullptr) ++*done;
  }
  return code::kNoteCopied;
}

void CNotesStore::setChangeListener(std::function<void(const NotesChange&)> listener) {
  std::lock_guard guard(lock_);
  listener_ = std::move(listener);
}

void CNotesStore::reportChange(const std::string& sourcePath, const std::vector<std::uint32_t>& oldIds,
                               const std::string& destinationPath, const std::vector<std::uint32_t>& newIds,
                               std::size_t done) {
  if (!listener_ || done == 0) return;
  NotesChange change;
  change.source = fileNameOf(sourcePath);
  change.destination = destinationPath.empty() ? std::string() : fileNameOf(destinationPath);
  change.oldIds.assign(oldIds.begin(), oldIds.begin() + static_cast<std::ptrdiff_t>(done));
  if (!destinationPath.empty()) change.newIds.assign(newIds.begin(), newIds.begin() + static_cast<std::ptrdiff_t>(done));
  listener_(change);
}

int CNotesStore::CopyNotes(const std::string& source, std::vector<std::uint32_t>& noteIds,
                           const std::string& destination, bool byName, bool keep) {
  std::lock_guard guard(lock_);
  std::string sourcePath;
  std::string destinationPath;
  int result = resolveFolder(source, byName, code::kCopyNotesFailed, &sourcePath);
  if (result != code::kDone) return result;
  result = resolveFolder(destination, byName, code::kCopyNotesFailed, &destinationPath);
  if (result != code::kDone) return result;
  compound::Storage from;
  result = openFolderFile(sourcePath, code::kCopyNotesFailed, from);
  if (result != code::kDone) return result;
  compound::Storage to;
  result = openFolderFile(destinationPath, code::kCopyNotesFailed, to);
  if (result != code::kDone) return result;
  const std::vector<std::uint32_t> oldIds = noteIds;
  std::size_t done = 0;
  const int copied = CopyNoteList(from, noteIds, to, keep, &done);
  from.release();
  to.release();
  if (!keep) reportChange(sourcePath, oldIds, destinationPath, noteIds, done);
  switch (copied) {
    case code::kNoteCopied:
      return code::kNotesCopied;
    case code::kInnerOutOfMemory:
      return code::kOutOfMemory;
    default:
      return code::kCopyNotesFailed;
  }
}

int CNotesStore::DestroyNote(compound::Storage& storage, std::uint32_t noteId) {
  std::u16string header;
  std::u16string body;
  if (MakeElementName(noteId, header) != 1 || MakeBodyElementName(noteId, body) != 1) {
    return code::kInnerCopyFailed;
  }
  // Header and body go with one commit; a failure keeps both.
  if (storage.destroyElement(header) != Result::ok) return code::kInnerCopyFailed;
  if (storage.destroyElement(body) != Result::ok || storage.commit() != Result::ok) {
    storage.revert();
    return code::kInnerDestroyFailed;
  }
  return code::kNoteDestroyed;
}

int CNotesStore::DeleteNotes(const std::string& folder, std::vector<std::uint32_t>& noteIds, bool byName) {
  std::lock_guard guard(lock_);
  if (noteIds.empty()) return code::kNotesDeleted;
  std::string path;
  int result = resolveFolder(folder, byName, code::kDeleteNotesFailed, &path);
  if (result != code::kDone) return result;
  compound::Storage storage;
  result = openFolderFile(path, code::kDeleteNotesFailed, storage);
  if (result != code::kDone) return result;

  if (LowerFolderName(fileNameOf(path)) == "trash") {
    std::vector<std::uint32_t> destroyed;
    int outcome = code::kNotesDeleted;
    for (const std::uint32_t noteId : noteIds) {
      if (noteId == 0) continue;
      if (DestroyNote(storage, noteId) != code::kNoteDestroyed) {
        outcome = code::kDeleteNotesFailed;
        break;
      }
      destroyed.push_back(noteId);
    }
    storage.release();
    reportChange(path, destroyed, "", {}, destroyed.size());
    return outcome;
  }

  std::string trashPath;
  result = resolveFolder(kTrashFolder, true, code::kDeleteNotesFailed, &trashPath);
  if (result != code::kDone) return result;
  compound::Storage trash;
  result = openFolderFile(trashPath, code::kDeleteNotesFailed, trash);
  if (result != code::kDone) return result;
  const std::vector<std::uint32_t> oldIds = noteIds;
  std::size_t done = 0;
  const int moved = CopyNoteList(storage, noteIds, trash, false, &done);
  storage.release();
  trash.release();
  reportChange(path, oldIds, trashPath, noteIds, done);
  switch (moved) {
    case code::kNoteCopied:
      return code::kNotesDeleted;
    case code::kInnerOutOfMemory:
      return code::kOutOfMemory;
    default:
      return code::kDeleteNotesFailed;
  }
}

}  // namespace quorix::client

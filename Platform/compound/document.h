// One open compound file: the shared state behind every storage and stream
// handle of that file. It owns the file, the sector and directory layers,
// the table of open elements (for the exclusive-open rule) and the commit
// policy.
//
// States: usable, or failed. Any write or commit that fails part-way moves
// the document to failed: the committed state on disk is intact, but the
// working tables may no longer match the disk, so every later change is
// refused with storeFailed until the file is reopened. Reads go on.
//
// Every handle operation takes `mutex` for its whole duration, so handles of
// one file may be used from several threads.
//
// A file on disk that closes with nothing pending leaves its parsed tables
// in the process's cache (parsed_cache.h), with the stamp and header it
// had when this document last loaded or wrote it; the next open of the file,
// unchanged, takes them instead of reading and checking it all again. A
// file that someone else wrote meanwhile, that failed or was left with
// changes not written, or whose stamp is not settled at close (it changed
// within the stamping clock's step, so a later change could keep the
// stamp) leaves nothing behind.
#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "Platform/compound/block_file.h"
#include "Platform/compound/directory.h"
#include "Platform/compound/parsed_cache.h"
#include "Platform/compound/result.h"
#include "Platform/compound/sector_store.h"
#include "Platform/compound/types.h"

namespace quorix::compound::detail {

// One open storage or stream. A stream keeps its chain and position here.
struct OpenElement {
  EntryId id = kRootEntry;
  Access access = Access::read;
  bool valid = true;  // false once destroyed or reverted
  Chain chain;
  std::uint64_t position = 0;
};

class Document;

// The checks every handle operation starts with, under the file's lock:
// invalidArgument for an empty handle, reverted for a destroyed element.
Result checkUsable(const OpenElement* element);
// accessDenied for a read-only handle or file, storeFailed after a failure.
Result checkWritable(const Document& document, const OpenElement& element);

// Closes a handle: unregisters its element and, when it is the file's last
// handle in direct mode, writes what is pending (that write's result is
// returned, so it is not lost in a destructor). Empties both pointers; the
// last one closes the file.
Result releaseHandle(std::shared_ptr<Document>& document, std::shared_ptr<OpenElement>& element);

// What stat and enumerate report about an entry.
ElementInfo describeEntry(const DirEntry& entry);

class Document {
 public:
  // Loads an existing file: corrupt, ioError.
  static Result open(std::unique_ptr<BlockFile> file, Access access, bool transacted,
                     std::shared_ptr<Document>& out);
  // The bytes of an empty compound file of that version.
  static std::vector<std::uint8_t> emptyImage(std::uint16_t version);
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  std::mutex mutex;

  Directory& directory() { return directory_; }
  bool transacted() const { return transacted_; }

  // ok when the file may be changed: accessDenied for a read-only file,
  // storeFailed after a failed write.
  Result checkWritable() const;
  // Passes a result through, moving the document to failed when a change
  // did not complete.
  Result noteChange(Result result);

  // Adds an element to the open table: sharingViolation when it is open.
  Result registerOpen(EntryId id, Access access, std::shared_ptr<OpenElement>& out);
  void unregister(const OpenElement& element);
  // True when `id` or anything below it is open.
  bool isOpenBelow(EntryId id) const;
  // Marks the open handles of these entries reverted.
  void invalidate(const std::vector<EntryId>& ids);

  // Writes pending changes (direct mode, or the root in transacted mode).
  Result publish();
  // Transacted mode: drops every change since the last commit, reloads the
  // committed state and reverts every open element but the root.
  Result revert();
  // The whole file as it is on disk.
  Result readImage(std::vector<std::uint8_t>& out);
  // Syncs the file: every write it has had is durable once this returns ok.
  Result syncFile();
  // The room inside the file that no element holds (SectorStore::freeRoom).
  std::uint64_t freeRoom() const { return sectors_.freeRoom(); }

 private:
  Document(std::unique_ptr<BlockFile> file, Access access, bool transacted);
  // Loads the tables: from the cache when the file is as it was left there,
  // otherwise from the file.
  Result loadTables();
  // Takes the file's stamp and header as they are now; false when the file
  // has no stamp or the header cannot be read.
  bool takeStamp(FileStamp& stamp, detail::HeaderBytes& header);
  // After a load or a publish: the file now matches the tables.
  void noteMatchingFile();
  // At close: hands the tables to the cache when the file still matches them.
  void keepTables();

  std::unique_ptr<BlockFile> file_;
  SectorStore sectors_;
  Directory directory_;
  Access access_;
  bool transacted_;
  bool failed_ = false;
  // The file's stamp and header when the tables last matched it; valid
  // while `matched_` is true.
  bool matched_ = false;
  FileStamp stamp_;
  detail::HeaderBytes header_{};
  std::unordered_map<EntryId, std::weak_ptr<OpenElement>> open_;
};

}  // namespace quorix::compound::detail

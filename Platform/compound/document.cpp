#include "Platform/compound/document.h"

#include "Platform/compound/try_result.h"

namespace quorix::compound::detail {

Result checkUsable(const OpenElement* element) {
  if (element == nullptr) return Result::invalidArgument;
  if (!element->valid) return Result::reverted;
  return Result::ok;
}

Result checkWritable(const Document& document, const OpenElement& element) {
  if (element.access != Access::readWrite) return Result::accessDenied;
  return document.checkWritable();
}

Result releaseHandle(std::shared_ptr<Document>& document, std::shared_ptr<OpenElement>& element) {
  if (element == nullptr) return Result::ok;
  Result result = Result::ok;
  {
    std::lock_guard lock(document->mutex);
    document->unregister(*element);
    if (!document->transacted() && document.use_count() == 1) result = document->publish();
  }
  element.reset();
  document.reset();
  return result;
}

ElementInfo describeEntry(const DirEntry& entry) {
  ElementInfo info;
  info.name = entry.name;
  info.type = static_cast<ElementType>(entry.type);
  info.size = entry.type == kEntryStream ? entry.size : 0;
  info.clsid = entry.clsid;
  info.stateBits = entry.stateBits;
  info.created = entry.created;
  info.modified = entry.modified;
  return info;
}

Document::Document(std::unique_ptr<BlockFile> file, Access access, bool transacted)
    : file_(std::move(file)), sectors_(*file_), directory_(sectors_), access_(access),
      transacted_(transacted) {}

Result Document::open(std::unique_ptr<BlockFile> file, Access access, bool transacted,
                      std::shared_ptr<Document>& out) {
  std::shared_ptr<Document> document(new Document(std::move(file), access, transacted));
  QX_TRY(document->loadTables());
  out = std::move(document);
  return Result::ok;
}

bool Document::takeStamp(FileStamp& stamp, detail::HeaderBytes& header) {
  return file_->stamp(stamp) && file_->readAt(0, header.data(), header.size()) == IoStatus::ok;
}

Result Document::loadTables() {
  matched_ = false;
  FileStamp stamp;
  detail::HeaderBytes header{};
  if (!takeStamp(stamp, header)) {
    QX_TRY(sectors_.load());
    return directory_.load();
  }
  detail::ParsedFile parsed;
  std::uint64_t size = 0;
  if (detail::takeParsedFile(stamp, header, parsed) && file_->size(size) == IoStatus::ok) {
    sectors_.adoptTables(std::move(parsed.sectors), size);
    directory_.adoptTables(std::move(parsed.directory));
  } else {
    QX_TRY(sectors_.load());
    QX_TRY(directory_.load());
  }
  // A tree rebuilt while loading is stored only at the next publish: until
  // then the tables do not match the file.
  if (!directory_.hasChanges()) {
    matched_ = true;
    stamp_ = stamp;
    header_ = header;
  }
  return Result::ok;
}

void Document::noteMatchingFile() { matched_ = takeStamp(stamp_, header_); }

void Document::keepTables() {
  if (!matched_ || failed_ || directory_.hasChanges()) return;
  // Nobody else may have written the file since the tables last matched it,
  // and nobody may write it from now on without moving its stamp: a file
  // that changed within the stamping clock's step could change again and
  // keep the stamp, so its tables are read again at the next open.
  FileStamp now;
  StampClock clock;
  if (!file_->stamp(now) || !(now == stamp_)) return;
  if (!file_->stampClock(clock) || !stampIsSettled(now, clock)) return;
  detail::ParsedFile parsed;
  parsed.stamp = stamp_;
  parsed.header = header_;
  sectors_.saveTables(parsed.sectors);
  directory_.saveTables(parsed.directory);
  matched_ = false;
  detail::keepParsedFile(std::move(parsed));
}

std::vector<std::uint8_t> Document::emptyImage(std::uint16_t version) {
  MemoryBlockFile memory;
  SectorStore sectors(memory);
  sectors.initEmpty(version);
  Directory directory(sectors);
  directory.initEmpty();
  // Memory writes cannot fail below the memory limit.
  (void)directory.publish();
  return memory.bytes();
}

Document::~Document() {
  // Direct mode: whatever is still pending goes out with the last handle.
  if (!transacted_ && !failed_ && access_ == Access::readWrite && directory_.hasChanges()) {
    (void)publish();
  }
  keepTables();
}

Result Document::checkWritable() const {
  if (access_ != Access::readWrite) return Result::accessDenied;
  if (failed_) return Result::storeFailed;
  return Result::ok;
}

Result Document::noteChange(Result result) {
  if (result != Result::ok) failed_ = true;
  return result;
}

Result Document::registerOpen(EntryId id, Access access, std::shared_ptr<OpenElement>& out) {
  const auto found = open_.find(id);
  if (found != open_.end() && !found->second.expired()) return Result::sharingViolation;
  auto element = std::make_shared<OpenElement>();
  element->id = id;
  element->access = access;
  open_[id] = element;
  out = std::move(element);
  return Result::ok;
}

void Document::unregister(const OpenElement& element) {
  if (!element.valid) return;  // its entry may already belong to someone else
  const auto found = open_.find(element.id);
  if (found != open_.end()) open_.erase(found);
}

bool Document::isOpenBelow(EntryId id) const {
  std::vector<EntryId> subtree;
  directory_.listSubtree(id, subtree);
  for (const EntryId each : subtree) {
    const auto found = open_.find(each);
    if (found != open_.end() && !found->second.expired()) return true;
  }
  return false;
}

void Document::invalidate(const std::vector<EntryId>& ids) {
  for (const EntryId id : ids) {
    const auto found = open_.find(id);
    if (found == open_.end()) continue;
    if (auto element = found->second.lock()) element->valid = false;
    open_.erase(found);
  }
}

Result Document::publish() {
  if (access_ != Access::readWrite || !directory_.hasChanges()) return Result::ok;
  if (failed_) return Result::storeFailed;
  matched_ = false;
  QX_TRY(noteChange(directory_.publish()));
  noteMatchingFile();
  return Result::ok;
}

Result Document::revert() {
  if (!transacted_ || access_ != Access::readWrite) return Result::ok;
  std::vector<EntryId> reverted;
  for (const auto& [id, element] : open_) {
    if (id != kRootEntry) reverted.push_back(id);
  }
  invalidate(reverted);
  const Result result = loadTables();
  failed_ = result != Result::ok;
  return result;
}

Result Document::readImage(std::vector<std::uint8_t>& out) {
  std::uint64_t size = 0;
  if (file_->size(size) != IoStatus::ok) return Result::ioError;
  if (size > kMemoryFileLimit) return Result::tooLarge;
  out.resize(static_cast<std::size_t>(size));
  return resultFromIo(file_->readAt(0, out.data(), out.size()));
}

Result Document::syncFile() { return resultFromIo(file_->sync()); }

}  // namespace quorix::compound::detail

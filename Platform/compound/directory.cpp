// Loading, looking up and changing directory entries; the tree balancing is
// in directory_tree.cpp and the byte layout in directory_entry.cpp.
#include "Platform/compound/directory.h"

#include "Platform/compound/element_name.h"
#include "Platform/compound/try_result.h"

namespace quorix::compound {

Result Directory::load() {
  entriesPerSector_ = sectors_.sectorSize() / kDirectoryEntrySize;
  const std::size_t sectorCount = sectors_.directorySectorCount();
  entries_.assign(sectorCount * entriesPerSector_, DirEntry());
  parent_.assign(entries_.size(), kNoEntry);
  dirtySector_.reset(sectorCount);
  freeEntries_.clear();
  changed_ = false;
  std::vector<bool> nameValid(entries_.size(), false);
  {
    std::vector<std::uint8_t> bytes(sectorCount * sectors_.sectorSize());
    QX_TRY(sectors_.readDirectory(bytes.data()));
    for (std::size_t id = 0; id < entries_.size(); ++id) {
      bool valid = false;
      decodeEntry(bytes.data() + id * kDirectoryEntrySize, sectors_.majorVersion(), entries_[id], valid);
      nameValid[id] = valid;
    }
  }
  DirEntry& root = entries_[kRootEntry];
  if (root.type != kEntryRoot) return Result::corrupt;
  QX_TRY(sectors_.attachMiniStream(root.start, root.size));

  // Walk every storage's tree from the root. Each entry may be reached once.
  std::vector<bool> reached(entries_.size(), false);
  reached[kRootEntry] = true;
  std::vector<EntryId> storages{kRootEntry};
  std::vector<EntryId> members;
  std::vector<std::uint32_t> pending;
  std::vector<PathCount> paths(entries_.size());
  while (!storages.empty()) {
    const EntryId storage = storages.back();
    storages.pop_back();
    members.clear();
    pending.clear();
    if (entries_[storage].child != kNoEntry) pending.push_back(entries_[storage].child);
    while (!pending.empty()) {
      const std::uint32_t id = pending.back();
      pending.pop_back();
      if (id >= entries_.size() || reached[id] || !nameValid[id]) return Result::corrupt;
      DirEntry& entry = entries_[id];
      if (entry.type != kEntryStorage && entry.type != kEntryStream) return Result::corrupt;
      reached[id] = true;
      members.push_back(id);
      for (const std::uint32_t next : {entry.left, entry.right}) {
        if (next == kNoEntry) continue;
        if (next >= entries_.size()) return Result::corrupt;
        parent_[next] = id;
        pending.push_back(next);
      }
      if (entry.type == kEntryStorage) {
        storages.push_back(id);
      } else {
        entry.child = kNoEntry;  // a stream has no elements, whatever its writer put there
        Chain chain;
        QX_TRY(sectors_.loadChain(entry.start, entry.size, chain));
        QX_TRY(sectors_.claim(chain));
      }
    }
    QX_TRY(checkTree(storage, members, paths));
  }
  sectors_.endClaims();
  // Entries no tree reaches are free slots (their data, if any, stays
  // allocated but unreachable).
  for (EntryId id = 1; id < entries_.size(); ++id) {
    if (!reached[id]) {
      entries_[id] = DirEntry();
      entries_[id].color = kRed;
      freeEntries_.insert(id);
    }
  }
  return Result::ok;
}

void Directory::saveTables(DirectoryTables& out) {
  out.entries = std::move(entries_);
  out.parent = std::move(parent_);
  out.freeEntries = std::move(freeEntries_);
}

void Directory::adoptTables(DirectoryTables&& tables) {
  entriesPerSector_ = sectors_.sectorSize() / kDirectoryEntrySize;
  entries_ = std::move(tables.entries);
  parent_ = std::move(tables.parent);
  freeEntries_ = std::move(tables.freeEntries);
  dirtySector_.reset(sectors_.directorySectorCount());
  changed_ = false;
}

void Directory::initEmpty() {
  entriesPerSector_ = sectors_.sectorSize() / kDirectoryEntrySize;
  entries_.assign(entriesPerSector_, DirEntry());
  parent_.assign(entries_.size(), kNoEntry);
  dirtySector_.reset(0);
  dirtySector_.appendMarked();
  freeEntries_.clear();
  for (EntryId id = 1; id < entries_.size(); ++id) {
    entries_[id].color = kRed;
    freeEntries_.insert(id);
  }
  DirEntry& root = entries_[kRootEntry];
  root.name = u"Root Entry";
  root.type = kEntryRoot;
  root.start = kEndOfChain;
  changed_ = true;
}

void Directory::markDirty(EntryId id) {
  dirtySector_.mark(id / entriesPerSector_);
  changed_ = true;
}

Result Directory::find(EntryId storage, std::u16string_view name, EntryId& out) const {
  std::uint32_t id = entries_[storage].child;
  while (id != kNoEntry) {
    const int order = compareElementNames(name, entries_[id].name);
    if (order == 0) {
      out = id;
      return Result::ok;
    }
    id = order < 0 ? entries_[id].left : entries_[id].right;
  }
  return Result::notFound;
}

Result Directory::findBefore(EntryId storage, std::u16string_view bound, bool inclusive, EntryId& out) const {
  Result result = Result::notFound;
  std::uint32_t id = entries_[storage].child;
  while (id != kNoEntry) {
    const int order = compareElementNames(entries_[id].name, bound);
    if (order < 0 || (inclusive && order == 0)) {
      out = id;  // a candidate; a later one may lie to its right
      result = Result::ok;
      id = entries_[id].right;
    } else {
      id = entries_[id].left;
    }
  }
  return result;
}

void Directory::listChildren(EntryId storage, std::vector<EntryId>& out) const {
  out.clear();
  std::vector<std::uint32_t> path;
  std::uint32_t id = entries_[storage].child;
  while (id != kNoEntry || !path.empty()) {
    while (id != kNoEntry) {
      path.push_back(id);
      id = entries_[id].left;
    }
    id = path.back();
    path.pop_back();
    out.push_back(id);
    id = entries_[id].right;
  }
}

void Directory::listSubtree(EntryId id, std::vector<EntryId>& out) const {
  out.clear();
  out.push_back(id);
  std::vector<EntryId> children;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (!isStorage(out[i])) continue;
    listChildren(out[i], children);
    out.insert(out.end(), children.begin(), children.end());
  }
}

Result Directory::allocateEntry(EntryId& out) {
  if (freeEntries_.empty()) {
    const std::size_t first = entries_.size();
    if (first + entriesPerSector_ >= kNoEntry) return Result::tooLarge;
    entries_.resize(first + entriesPerSector_);
    parent_.resize(entries_.size(), kNoEntry);
    dirtySector_.appendMarked();
    for (std::size_t id = first; id < entries_.size(); ++id) {
      entries_[id].color = kRed;
      freeEntries_.insert(static_cast<EntryId>(id));
    }
  }
  out = *freeEntries_.begin();
  freeEntries_.erase(freeEntries_.begin());
  return Result::ok;
}

void Directory::freeEntry(EntryId id) {
  entries_[id] = DirEntry();
  entries_[id].color = kRed;
  parent_[id] = kNoEntry;
  freeEntries_.insert(id);
  markDirty(id);
}

Result Directory::add(EntryId storage, std::u16string_view name, std::uint8_t type, EntryId& out) {
  if (!isValidElementName(name)) return Result::invalidName;
  EntryId existing = 0;
  if (find(storage, name, existing) == Result::ok) return Result::alreadyExists;
  EntryId id = 0;
  QX_TRY(allocateEntry(id));
  DirEntry& entry = entries_[id];
  entry = DirEntry();
  entry.name.assign(name);
  entry.type = type;
  entry.start = type == kEntryStream ? kEndOfChain : 0;
  markDirty(id);
  insertIntoTree(storage, id);
  out = id;
  return Result::ok;
}

void Directory::remove(EntryId storage, EntryId id) {
  std::vector<EntryId> doomed;
  listSubtree(id, doomed);
  eraseFromTree(storage, id);
  for (const EntryId each : doomed) {
    if (entries_[each].type == kEntryStream) {
      Chain chain;
      // The chain was checked at load and kept consistent since.
      if (loadData(each, chain) == Result::ok) sectors_.release(chain);
    }
    freeEntry(each);
  }
}

Result Directory::rename(EntryId storage, EntryId id, std::u16string_view newName) {
  if (!isValidElementName(newName)) return Result::invalidName;
  EntryId existing = 0;
  if (find(storage, newName, existing) == Result::ok && existing != id) return Result::alreadyExists;
  eraseFromTree(storage, id);
  entries_[id].name.assign(newName);
  markDirty(id);
  insertIntoTree(storage, id);
  return Result::ok;
}

void Directory::setClass(EntryId id, const ClassId& clsid) {
  entries_[id].clsid = clsid;
  markDirty(id);
}

Result Directory::loadData(EntryId id, Chain& out) const {
  return sectors_.loadChain(entries_[id].start, entries_[id].size, out);
}

Result Directory::readData(const Chain& chain, std::uint64_t offset, std::uint8_t* out,
                           std::size_t size) {
  return sectors_.read(chain, offset, out, size);
}

Result Directory::writeData(EntryId id, Chain& chain, std::uint64_t offset, const std::uint8_t* in,
                            std::size_t size) {
  DirEntry& entry = entries_[id];
  const std::uint64_t end = offset + size;
  if (end < offset || end > sectors_.maxStreamSize()) return Result::tooLarge;
  Result result = Result::ok;
  if (end > entry.size) {
    result = sectors_.resize(chain, entry.size, end, offset);
    if (result == Result::ok) {
      entry.size = end;
      markDirty(id);
    }
  }
  if (result == Result::ok) result = sectors_.write(chain, offset, in, size);
  // Copy-on-write may have moved the first sector.
  const std::uint32_t start = SectorStore::startOf(chain);
  if (entry.start != start) {
    entry.start = start;
    markDirty(id);
  }
  return result;
}

Result Directory::resizeData(EntryId id, Chain& chain, std::uint64_t newSize) {
  DirEntry& entry = entries_[id];
  if (newSize == entry.size) return Result::ok;
  const Result result = sectors_.resize(chain, entry.size, newSize, newSize);
  if (result == Result::ok) entry.size = newSize;
  entry.start = SectorStore::startOf(chain);
  markDirty(id);
  return result;
}

Result Directory::syncRootEntry() {
  DirEntry& root = entries_[kRootEntry];
  const std::uint32_t start = sectors_.miniStreamStart();
  const std::uint64_t size = sectors_.miniStreamSize();
  if (root.start != start || root.size != size) {
    root.start = start;
    root.size = size;
    markDirty(kRootEntry);
  }
  return Result::ok;
}

Result Directory::publish() {
  QX_TRY(syncRootEntry());
  std::vector<std::uint8_t> buffer(sectors_.sectorSize());
  for (const std::size_t s : dirtySector_.markedInOrder()) {
    for (std::uint32_t i = 0; i < entriesPerSector_; ++i) {
      encodeEntry(entries_[s * entriesPerSector_ + i], buffer.data() + i * kDirectoryEntrySize);
    }
    QX_TRY(sectors_.storeDirectorySector(s, buffer.data()));
  }
  dirtySector_.clear();
  QX_TRY(sectors_.publish());
  changed_ = false;
  return Result::ok;
}

}  // namespace quorix::compound

// The directory: the third layer of the compound-file code. It keeps every
// 128-byte directory entry in memory, the red-black tree of each storage's
// elements (ordered by compareElementNames), and reaches element data
// through the sector layer.
//
// Invariants:
//  1. Entry 0 is the root storage. Every live entry is reached exactly once
//     from the root through child/left/right links (checked when loading:
//     no cycles, no sharing, no links out of range).
//  2. Each storage's tree is a valid red-black tree in name order with no
//     two equal names. A file whose tree is not (written by another program
//     with another idea of order or balance) has that tree rebuilt in memory
//     when it is loaded; the rebuilt tree is stored at the next publish.
//  3. parent_ holds each entry's parent inside its storage's tree; the
//     tree's top has kNoEntry.
//  4. Changed entries mark their directory sector dirty; dirty sectors are
//     stored (copy-on-write) at publish, before the tables and the header.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/compound/format.h"
#include "Platform/compound/result.h"
#include "Platform/compound/sector_marks.h"
#include "Platform/compound/sector_store.h"
#include "Platform/compound/types.h"

namespace quorix::compound {

using EntryId = std::uint32_t;
inline constexpr EntryId kRootEntry = 0;

struct DirEntry {
  std::u16string name;
  std::uint8_t type = kEntryUnused;
  std::uint8_t color = kBlack;
  std::uint32_t left = kNoEntry;
  std::uint32_t right = kNoEntry;
  std::uint32_t child = kNoEntry;
  ClassId clsid{};
  std::uint32_t stateBits = 0;
  std::uint64_t created = 0;
  std::uint64_t modified = 0;
  std::uint32_t start = 0;
  std::uint64_t size = 0;
};

// The entries of a directory as they match the file on disk after a load or
// a publish, put aside between opens together with the sector tables.
struct DirectoryTables {
  std::vector<DirEntry> entries;
  std::vector<std::uint32_t> parent;
  std::set<EntryId> freeEntries;
};

class Directory {
 public:
  explicit Directory(SectorStore& sectors) : sectors_(sectors) {}

  // Loads and checks every entry, tree and stream chain (after the sector
  // layer has loaded its tables). corrupt on any inconsistency.
  Result load();
  // A directory with the root entry alone.
  void initEmpty();
  // Moves the entries out; only while nothing is pending (hasChanges false).
  void saveTables(DirectoryTables& out);
  // Takes entries that a load or publish of the same unchanged file left,
  // after the sector layer adopted its tables: as if load had read them.
  void adoptTables(DirectoryTables&& tables);

  const DirEntry& entry(EntryId id) const { return entries_[id]; }
  bool isStorage(EntryId id) const {
    return entries_[id].type == kEntryStorage || entries_[id].type == kEntryRoot;
  }

  // The element of `storage` with that name: ok or notFound.
  Result find(EntryId storage, std::u16string_view name, EntryId& out) const;
  // The elements of `storage` in name order.
  void listChildren(EntryId storage, std::vector<EntryId>& out) const;
  // The last element of `storage` in name order whose name sorts before
  // `bound` (or equals it, when inclusive): ok or notFound. One walk down
  // the tree.
  Result findBefore(EntryId storage, std::u16string_view bound, bool inclusive, EntryId& out) const;
  // `id` and, for a storage, everything below it.
  void listSubtree(EntryId id, std::vector<EntryId>& out) const;

  // Adds an empty stream or storage: invalidName, alreadyExists.
  Result add(EntryId storage, std::u16string_view name, std::uint8_t type, EntryId& out);
  // Removes the element of `storage` with everything below it and frees
  // the data of every stream among them.
  void remove(EntryId storage, EntryId id);
  // invalidName, alreadyExists (another element has the new name).
  Result rename(EntryId storage, EntryId id, std::u16string_view newName);
  void setClass(EntryId id, const ClassId& clsid);

  // Stream data. The chain belongs to the caller (the open stream) and
  // must come from loadData for the same entry.
  Result loadData(EntryId id, Chain& out) const;
  Result readData(const Chain& chain, std::uint64_t offset, std::uint8_t* out, std::size_t size);
  // Writes, growing the stream when the data runs past its end (the gap
  // reads as zeros).
  Result writeData(EntryId id, Chain& chain, std::uint64_t offset, const std::uint8_t* in,
                   std::size_t size);
  Result resizeData(EntryId id, Chain& chain, std::uint64_t newSize);
  std::uint64_t maxStreamSize() const { return sectors_.maxStreamSize(); }

  bool hasChanges() const { return changed_ || sectors_.hasChanges(); }
  // Stores the dirty directory sectors, then publishes the sector layer.
  Result publish();

 private:
  // Red-black tree of one storage (directory_tree.cpp).
  std::uint32_t& treeTop(EntryId storage) { return entries_[storage].child; }
  std::uint8_t colorOf(std::uint32_t id) const {
    return id == kNoEntry ? kBlack : entries_[id].color;
  }
  void setColor(std::uint32_t id, std::uint8_t color);
  void setLeft(std::uint32_t id, std::uint32_t value);
  void setRight(std::uint32_t id, std::uint32_t value);
  void setTop(EntryId storage, std::uint32_t value);
  std::uint32_t childOf(std::uint32_t id, bool left) const;
  void setChild(std::uint32_t id, bool left, std::uint32_t value);
  void rotate(EntryId storage, std::uint32_t x, bool toLeft);
  void transplant(EntryId storage, std::uint32_t u, std::uint32_t v);
  void insertIntoTree(EntryId storage, std::uint32_t id);
  void eraseFromTree(EntryId storage, std::uint32_t id);
  void fixAfterErase(EntryId storage, std::uint32_t x, std::uint32_t parent);
  // Checks a storage's tree as loaded (members: its entries, each after its
  // parent); rebuilds it when it is not a valid red-black tree. corrupt when
  // two elements have the same name. paths: scratch room for every entry.
  struct PathCount {
    std::uint32_t nodes = 0;
    std::uint32_t blacks = 0;
  };
  Result checkTree(EntryId storage, const std::vector<EntryId>& members, std::vector<PathCount>& paths);
  void rebuildTree(EntryId storage, std::vector<EntryId>& sorted);
  std::uint32_t buildBalanced(const std::vector<EntryId>& sorted, std::size_t begin,
                              std::size_t end, std::uint32_t parent, unsigned depth,
                              unsigned redDepth);

  void markDirty(EntryId id);
  Result allocateEntry(EntryId& out);
  void freeEntry(EntryId id);
  Result syncRootEntry();

  SectorStore& sectors_;
  std::vector<DirEntry> entries_;
  std::vector<std::uint32_t> parent_;
  SectorMarks dirtySector_;
  std::set<EntryId> freeEntries_;
  std::uint32_t entriesPerSector_ = 4;
  bool changed_ = false;
};

// Entry encoding (directory_entry.cpp).
void decodeEntry(const std::uint8_t* bytes, std::uint16_t majorVersion, DirEntry& out,
                 bool& nameValid);
void encodeEntry(const DirEntry& entry, std::uint8_t* out);

}  // namespace quorix::compound

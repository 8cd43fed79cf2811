// Sectors and allocation tables: the second layer of the compound-file code.
// It owns the header, the FAT, the DIFAT, the mini FAT and the mini stream,
// and offers chains of sectors (regular or mini) to read, write and resize.
//
// Invariants (copy-on-write between commits):
//  1. The committed state is what the header on disk describes. Every sector
//     it references stays untouched on disk until the next header is written.
//  2. A sector is "fresh" when it was allocated since the last publish; only
//     fresh sectors are written in place. Writing into any other sector
//     first moves its chain link to a fresh copy (copy-on-write).
//  3. A committed sector that is freed is "pinned": free in the working FAT
//     but not reused before the next publish.
//  4. Every sector referenced by the working tables is non-free in the
//     working FAT; no sector belongs to two chains (checked when loading).
//  5. The directory sectors and the mini FAT live in memory and are stored,
//     copy-on-write, only at publish; stream data is written as it comes.
//
// publish() makes the working state the committed one: directory sectors
// (stored by the layer above beforehand), mini FAT, FAT and DIFAT sectors go
// to fresh sectors, then a sync, the header, a sync. A power cut before the
// header write leaves the old state, after it the new one. A commit costs
// the sectors changed, not the size of the file.
//
// Any failed write leaves the working tables out of step with the disk; the
// layer above then refuses changes until the file is reopened.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/compound/block_file.h"
#include "Platform/compound/header.h"
#include "Platform/compound/result.h"
#include "Platform/compound/sector_marks.h"

namespace quorix::compound {

// The sectors of one stream, in order. A chain may hold more sectors than
// its size needs (files written by others); the extra ones go on a resize.
struct Chain {
  std::vector<std::uint32_t> sectors;
  bool mini = false;
};

// The parsed tables of a file, as they match its state on disk right after
// a load or a publish. They are put aside when the file closes and adopted
// by the next open of the same, unchanged file (parsed_cache.h).
struct SectorTables {
  Header header;
  std::vector<std::uint32_t> fat;
  std::vector<std::uint32_t> fatSectors;
  std::vector<std::uint32_t> difatSectors;
  std::vector<std::uint32_t> miniFat;
  std::vector<std::uint32_t> miniFatSectors;
  std::vector<std::uint32_t> directory;
  Chain miniStream;
  std::uint64_t miniStreamSize = 0;
  std::uint32_t freeCursor = 0;
  std::uint32_t miniFreeCursor = 0;
  std::vector<std::uint32_t> freeInBlock;
  std::vector<std::uint32_t> miniFreeInBlock;
  SectorMarks fresh;   // none marked
  SectorMarks pinned;  // none marked
};

class SectorStore {
 public:
  explicit SectorStore(BlockFile& file) : file_(file) {}

  // Reads and checks the header, DIFAT, FAT, mini FAT and directory chain.
  // corrupt for anything out of range, looping or shared; ioError on a
  // failed read. The mini stream comes later, from the root entry.
  Result load();
  // Empty tables of a new document (version 3 or 4); nothing is written
  // until publish.
  void initEmpty(std::uint16_t majorVersion);
  // Moves the tables out; only while nothing is pending (hasChanges false).
  // The store holds nothing usable afterwards.
  void saveTables(SectorTables& out);
  // Takes tables that a load or publish of the same file, unchanged since,
  // left; as if load had read them. fileSize is the file's present size.
  void adoptTables(SectorTables&& tables, std::uint64_t fileSize);

  std::uint32_t sectorSize() const { return sectorSize_; }
  std::uint16_t majorVersion() const { return header_.majorVersion; }
  // Largest stream size the format holds (32 bits in version 3).
  std::uint64_t maxStreamSize() const;

  // The mini stream, as the root entry describes it. attachMiniStream loads
  // and checks its chain (at load); the start and size go back into the root
  // entry before the directory is stored.
  Result attachMiniStream(std::uint32_t start, std::uint64_t size);
  std::uint32_t miniStreamStart() const { return startOf(miniStream_); }
  std::uint64_t miniStreamSize() const { return miniStreamSize_; }

  // Loads the chain of a stream of the given size, checking every link, the
  // range of every sector and that the chain covers the size.
  Result loadChain(std::uint32_t start, std::uint64_t size, Chain& out) const;
  // At load: marks the chain's sectors as used; corrupt when one is already
  // used by another chain.
  Result claim(const Chain& chain);
  void endClaims();

  Result read(const Chain& chain, std::uint64_t offset, std::uint8_t* out, std::size_t size);
  // Writes inside the size the chain already covers.
  Result write(Chain& chain, std::uint64_t offset, const std::uint8_t* in, std::size_t size);
  // Gives the chain the sectors for newSize, moving it between the mini
  // stream and regular sectors across the cutoff. Bytes from oldSize up to
  // zeroUpTo (capped at newSize) read as zeros afterwards.
  Result resize(Chain& chain, std::uint64_t oldSize, std::uint64_t newSize, std::uint64_t zeroUpTo);
  // Frees every sector of the chain and empties it.
  void release(Chain& chain);
  static std::uint32_t startOf(const Chain& chain) {
    return chain.sectors.empty() ? kEndOfChain : chain.sectors.front();
  }

  // Directory sectors, kept in memory by the layer above.
  std::size_t directorySectorCount() const { return directory_.size(); }
  Result readDirectorySector(std::size_t index, std::uint8_t* out);
  // Reads every directory sector, in order, into out (count x sector size
  // bytes), with one read per run of consecutive sectors.
  Result readDirectory(std::uint8_t* out);
  // Stores sector `index` of the directory (index == count appends one).
  Result storeDirectorySector(std::size_t index, const std::uint8_t* bytes);

  // Bytes inside the file that no chain holds: its free sectors, and the
  // free mini sectors inside the mini stream. What a copy of the file
  // element by element leaves out.
  std::uint64_t freeRoom() const;

  bool hasChanges() const { return changed_; }
  // Writes the tables and switches the header; see the top of this file.
  Result publish();

 private:
  Result readSector(std::uint32_t sector, std::uint8_t* out);
  // Reads the listed sectors (each checked against the file) into out, one
  // read per run of consecutive sector numbers.
  Result readSectors(const std::vector<std::uint32_t>& sectors, std::uint8_t* out);
  // The sector count of a file of this size, as load counts it.
  std::uint64_t sectorsOfFile(std::uint64_t fileSize) const;
  Result writeSector(std::uint32_t sector, const std::uint8_t* bytes, std::size_t offset,
                     std::size_t size);
  std::uint64_t sectorOffset(std::uint32_t sector) const {
    return (std::uint64_t{sector} + 1) * sectorSize_;
  }
  Result walkChain(std::uint32_t start, std::vector<std::uint32_t>& out) const;
  Result walkMiniChain(std::uint32_t start, std::vector<std::uint32_t>& out) const;
  Result claimSector(std::uint32_t sector);

  // Allocation.
  Result allocate(std::uint32_t& out);
  Result growFat();
  void freeSector(std::uint32_t sector);
  void setFat(std::uint32_t sector, std::uint32_t value);
  void countFree(const std::vector<std::uint32_t>& table, std::vector<std::uint32_t>& counts) const;
  // Moves chain position `index` to a fresh sector, keeping the links.
  Result relocate(std::vector<std::uint32_t>& sectors, std::size_t index, std::uint32_t mark);
  Result allocateMini(std::uint32_t& out);
  void setMiniFat(std::uint32_t sector, std::uint32_t value);

  // Chain data.
  Result readRegular(const std::vector<std::uint32_t>& sectors, std::uint64_t offset,
                     std::uint8_t* out, std::size_t size);
  Result writeRegular(std::vector<std::uint32_t>& sectors, std::uint64_t offset,
                      const std::uint8_t* in, std::size_t size);
  Result resizeRegular(std::vector<std::uint32_t>& sectors, std::uint64_t oldSize,
                       std::uint64_t newSize, std::uint64_t zeroUpTo);
  Result resizeMini(std::vector<std::uint32_t>& sectors, std::uint64_t oldSize,
                    std::uint64_t newSize, std::uint64_t zeroUpTo);
  Result zeroFill(Chain& chain, std::uint64_t from, std::uint64_t to);

  // Publishing.
  Result storeMiniFat();
  Result relocateTables();
  Result writeTables();
  void trimFreeTail();

  BlockFile& file_;
  Header header_;
  std::uint32_t sectorSize_ = 512;
  std::uint32_t entriesPerSector_ = 128;
  std::uint64_t fileSectors_ = 0;  // sectors the file holds (or will, once written)

  std::vector<std::uint32_t> fat_;
  std::vector<std::uint32_t> fatSectors_;    // where each FAT sector lives
  std::vector<std::uint32_t> difatSectors_;  // the DIFAT chain beyond the header
  std::vector<std::uint32_t> miniFat_;
  std::vector<std::uint32_t> miniFatSectors_;
  std::vector<std::uint32_t> directory_;     // the directory chain
  Chain miniStream_;
  std::uint64_t miniStreamSize_ = 0;

  SectorMarks fresh_;
  SectorMarks pinned_;
  // Free entries of each FAT (mini FAT) sector's worth of the table, so the
  // allocators pass full stretches at once.
  std::vector<std::uint32_t> freeInBlock_;
  std::vector<std::uint32_t> miniFreeInBlock_;
  SectorMarks fatDirty_;
  SectorMarks difatDirty_;
  SectorMarks miniFatDirty_;
  std::vector<bool> claimed_;      // at load: sectors already in a chain
  std::vector<bool> claimedMini_;
  std::uint32_t freeCursor_ = 0;  // no allocatable sector below it
  std::uint32_t miniFreeCursor_ = 0;  // no free mini sector below it
  std::uint32_t lowestPinned_ = kFreeSector;
  bool changed_ = false;
};

}  // namespace quorix::compound

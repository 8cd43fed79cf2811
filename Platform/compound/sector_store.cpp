// Loading, allocation and publishing of the allocation tables. The chain
// data paths are in chain_io.cpp.
#include "Platform/compound/sector_store.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "Common/byte_codec.h"
#include "Platform/compound/try_result.h"

namespace quorix::compound {

namespace {

// Table entries to and from their little-endian bytes, a sector at a time.
void encodeEntries(const std::uint32_t* entries, std::size_t count, std::uint8_t* out) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, entries, count * sizeof(std::uint32_t));
  } else {
    for (std::size_t i = 0; i < count; ++i) storeU32(out + 4 * i, entries[i]);
  }
}

void decodeEntries(const std::uint8_t* bytes, std::size_t count, std::uint32_t* out) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, bytes, count * sizeof(std::uint32_t));
  } else {
    for (std::size_t i = 0; i < count; ++i) out[i] = loadU32(bytes + 4 * i);
  }
}

}  // namespace


std::uint64_t SectorStore::maxStreamSize() const {
  if (header_.majorVersion == 3) return 0xFFFFFFFFull;
  return std::uint64_t{kMaxRegularSector} * sectorSize_;
}

Result SectorStore::readSector(std::uint32_t sector, std::uint8_t* out) {
  return resultFromIo(file_.readAt(sectorOffset(sector), out, sectorSize_));
}

Result SectorStore::writeSector(std::uint32_t sector, const std::uint8_t* bytes, std::size_t offset,
                                std::size_t size) {
  return resultFromIo(file_.writeAt(sectorOffset(sector) + offset, bytes, size));
}

Result SectorStore::readSectors(const std::vector<std::uint32_t>& sectors, std::uint8_t* out) {
  for (std::size_t first = 0; first < sectors.size();) {
    std::size_t end = first + 1;
    while (end < sectors.size() && sectors[end] == sectors[end - 1] + 1) ++end;
    for (std::size_t i = first; i < end; ++i) {
      if (sectors[i] >= fileSectors_) return Result::corrupt;
    }
    QX_TRY(resultFromIo(file_.readAt(sectorOffset(sectors[first]), out + first * sectorSize_,
                                     (end - first) * sectorSize_)));
    first = end;
  }
  return Result::ok;
}

std::uint64_t SectorStore::sectorsOfFile(std::uint64_t fileSize) const {
  return std::min<std::uint64_t>((fileSize - sectorSize_ + sectorSize_ - 1) / sectorSize_,
                                 std::uint64_t{kMaxRegularSector} + 1);
}

Result SectorStore::claimSector(std::uint32_t sector) {
  if (sector >= claimed_.size() || claimed_[sector]) return Result::corrupt;
  claimed_[sector] = true;
  return Result::ok;
}

void SectorStore::endClaims() {
  claimed_ = {};
  claimedMini_ = {};
}

Result SectorStore::walkChain(std::uint32_t start, std::vector<std::uint32_t>& out) const {
  out.clear();
  const std::uint64_t limit = std::min<std::uint64_t>(fat_.size(), fileSectors_);
  for (std::uint32_t sector = start; sector != kEndOfChain; sector = fat_[sector]) {
    // Special values, sectors past the file or the table, and chains longer
    // than the file has sectors (a loop) are all refused.
    if (sector >= limit || out.size() >= limit) return Result::corrupt;
    out.push_back(sector);
  }
  return Result::ok;
}

Result SectorStore::walkMiniChain(std::uint32_t start, std::vector<std::uint32_t>& out) const {
  out.clear();
  const std::uint64_t limit =
      std::min<std::uint64_t>(miniFat_.size(), miniStreamSize_ / kMiniSectorSize);
  for (std::uint32_t sector = start; sector != kEndOfChain; sector = miniFat_[sector]) {
    if (sector >= limit || out.size() >= limit) return Result::corrupt;
    out.push_back(sector);
  }
  return Result::ok;
}

Result SectorStore::load() {
  std::uint64_t fileSize = 0;
  if (file_.size(fileSize) != IoStatus::ok) return Result::ioError;
  if (fileSize < kHeaderSize) return Result::corrupt;
  std::uint8_t raw[kHeaderSize];
  if (file_.readAt(0, raw, sizeof raw) != IoStatus::ok) return Result::ioError;
  QX_TRY(decodeHeader(raw, header_));
  sectorSize_ = header_.sectorSize();
  entriesPerSector_ = sectorSize_ / 4;
  if (fileSize < sectorSize_) return Result::corrupt;
  fileSectors_ = sectorsOfFile(fileSize);
  claimed_.assign(fileSectors_, false);
  std::vector<std::uint8_t> buffer(sectorSize_);

  // Where the FAT sectors are: the header's 109 entries, then the DIFAT chain.
  const std::uint32_t fatCount = header_.fatSectorCount;
  if (fatCount == 0 || fatCount > fileSectors_) return Result::corrupt;
  fatSectors_.assign(header_.difat.begin(),
                     header_.difat.begin() + std::min<std::uint32_t>(fatCount, kHeaderDifatEntries));
  difatSectors_.clear();
  std::uint32_t next = header_.firstDifatSector;
  while (fatSectors_.size() < fatCount) {
    if (next >= fileSectors_) return Result::corrupt;
    QX_TRY(claimSector(next));  // a second visit is a loop
    difatSectors_.push_back(next);
    QX_TRY(readSector(next, buffer.data()));
    for (std::uint32_t i = 0; i + 1 < entriesPerSector_ && fatSectors_.size() < fatCount; ++i) {
      fatSectors_.push_back(loadU32(buffer.data() + 4 * i));
    }
    next = loadU32(buffer.data() + 4 * (entriesPerSector_ - 1));
  }
  fat_.assign(std::size_t{fatCount} * entriesPerSector_, kFreeSector);
  for (const std::uint32_t location : fatSectors_) QX_TRY(claimSector(location));
  {
    std::vector<std::uint8_t> table(std::size_t{fatCount} * sectorSize_);
    QX_TRY(readSectors(fatSectors_, table.data()));
    decodeEntries(table.data(), fat_.size(), fat_.data());
  }
  // Table sectors must read as used, whatever their writer marked, so that
  // the allocator never hands them out.
  for (const std::uint32_t location : fatSectors_) {
    if (location >= fat_.size()) return Result::corrupt;
    fat_[location] = kFatSector;
  }
  for (const std::uint32_t location : difatSectors_) {
    if (location >= fat_.size()) return Result::corrupt;
    fat_[location] = kDifatSector;
  }

  QX_TRY(walkChain(header_.firstDirectorySector, directory_));
  if (directory_.empty()) return Result::corrupt;
  for (const std::uint32_t sector : directory_) QX_TRY(claimSector(sector));

  miniFat_.clear();
  miniFatSectors_.clear();
  const bool noMiniFat = header_.firstMiniFatSector == kEndOfChain ||
                         (header_.firstMiniFatSector == kFreeSector && header_.miniFatSectorCount == 0);
  if (!noMiniFat) {
    QX_TRY(walkChain(header_.firstMiniFatSector, miniFatSectors_));
    if (miniFatSectors_.size() < header_.miniFatSectorCount) return Result::corrupt;
    miniFat_.resize(miniFatSectors_.size() * entriesPerSector_);
    for (const std::uint32_t location : miniFatSectors_) QX_TRY(claimSector(location));
    std::vector<std::uint8_t> table(miniFatSectors_.size() * sectorSize_);
    QX_TRY(readSectors(miniFatSectors_, table.data()));
    decodeEntries(table.data(), miniFat_.size(), miniFat_.data());
  } else if (header_.miniFatSectorCount != 0) {
    return Result::corrupt;
  }

  fresh_.reset(fat_.size());
  pinned_.reset(fat_.size());
  countFree(fat_, freeInBlock_);
  countFree(miniFat_, miniFreeInBlock_);
  fatDirty_.reset(fatSectors_.size());
  difatDirty_.reset(difatSectors_.size());
  miniFatDirty_.reset(miniFatSectors_.size());
  miniStream_ = {};
  miniStreamSize_ = 0;
  freeCursor_ = 0;
  miniFreeCursor_ = 0;
  lowestPinned_ = kFreeSector;
  changed_ = false;
  return Result::ok;
}

void SectorStore::initEmpty(std::uint16_t majorVersion) {
  header_ = Header();
  header_.majorVersion = majorVersion == 4 ? 4 : 3;
  header_.sectorShift = majorVersion == 4 ? 12 : 9;
  sectorSize_ = header_.sectorSize();
  entriesPerSector_ = sectorSize_ / 4;
  fat_.assign(entriesPerSector_, kFreeSector);
  fresh_.reset(entriesPerSector_);
  pinned_.reset(entriesPerSector_);
  fat_[0] = kFatSector;
  fresh_.mark(0);
  fatSectors_ = {0};
  fatDirty_.reset(0);
  fatDirty_.appendMarked();
  difatSectors_.clear();
  difatDirty_.reset(0);
  miniFat_.clear();
  miniFatSectors_.clear();
  miniFatDirty_.reset(0);
  countFree(fat_, freeInBlock_);
  countFree(miniFat_, miniFreeInBlock_);
  directory_.clear();
  miniStream_ = {};
  miniStreamSize_ = 0;
  fileSectors_ = 1;
  freeCursor_ = 1;
  miniFreeCursor_ = 0;
  lowestPinned_ = kFreeSector;
  changed_ = true;
}

Result SectorStore::attachMiniStream(std::uint32_t start, std::uint64_t size) {
  miniStream_ = {};
  miniStreamSize_ = 0;
  if (size == 0) return Result::ok;
  const std::uint64_t rounded = (size + kMiniSectorSize - 1) / kMiniSectorSize * kMiniSectorSize;
  QX_TRY(walkChain(start, miniStream_.sectors));
  if (miniStream_.sectors.size() * std::uint64_t{sectorSize_} < rounded) return Result::corrupt;
  for (const std::uint32_t sector : miniStream_.sectors) QX_TRY(claimSector(sector));
  miniStreamSize_ = rounded;
  claimedMini_.assign(std::min<std::uint64_t>(miniFat_.size(), rounded / kMiniSectorSize), false);
  return Result::ok;
}

Result SectorStore::readDirectorySector(std::size_t index, std::uint8_t* out) {
  if (index >= directory_.size()) return Result::corrupt;
  return readSector(directory_[index], out);
}

Result SectorStore::readDirectory(std::uint8_t* out) { return readSectors(directory_, out); }

void SectorStore::saveTables(SectorTables& out) {
  out.header = header_;
  out.fat = std::move(fat_);
  out.fatSectors = std::move(fatSectors_);
  out.difatSectors = std::move(difatSectors_);
  out.miniFat = std::move(miniFat_);
  out.miniFatSectors = std::move(miniFatSectors_);
  out.directory = std::move(directory_);
  out.miniStream = std::move(miniStream_);
  out.miniStreamSize = miniStreamSize_;
  out.freeCursor = freeCursor_;
  out.miniFreeCursor = miniFreeCursor_;
  out.freeInBlock = std::move(freeInBlock_);
  out.miniFreeInBlock = std::move(miniFreeInBlock_);
  out.fresh = std::move(fresh_);
  out.pinned = std::move(pinned_);
}

void SectorStore::adoptTables(SectorTables&& tables, std::uint64_t fileSize) {
  header_ = tables.header;
  sectorSize_ = header_.sectorSize();
  entriesPerSector_ = sectorSize_ / 4;
  fileSectors_ = sectorsOfFile(fileSize);
  fat_ = std::move(tables.fat);
  fatSectors_ = std::move(tables.fatSectors);
  difatSectors_ = std::move(tables.difatSectors);
  miniFat_ = std::move(tables.miniFat);
  miniFatSectors_ = std::move(tables.miniFatSectors);
  directory_ = std::move(tables.directory);
  miniStream_ = std::move(tables.miniStream);
  miniStreamSize_ = tables.miniStreamSize;
  freeInBlock_ = std::move(tables.freeInBlock);
  miniFreeInBlock_ = std::move(tables.miniFreeInBlock);
  // The same marks as after a load: nothing fresh, pinned or dirty (a
  // publish left none fresh or pinned).
  fresh_ = std::move(tables.fresh);
  pinned_ = std::move(tables.pinned);
  fatDirty_.reset(fatSectors_.size());
  difatDirty_.reset(difatSectors_.size());
  miniFatDirty_.reset(miniFatSectors_.size());
  claimed_ = {};
  claimedMini_ = {};
  // The cursors stay true: no allocatable sector lies below them.
  freeCursor_ = tables.freeCursor;
  miniFreeCursor_ = tables.miniFreeCursor;
  lowestPinned_ = kFreeSector;
  changed_ = false;
}

Result SectorStore::storeDirectorySector(std::size_t index, const std::uint8_t* bytes) {
  if (index > directory_.size()) return Result::invalidArgument;
  if (index == directory_.size()) {
    std::uint32_t sector = 0;
    QX_TRY(allocate(sector));
    if (!directory_.empty()) setFat(directory_.back(), sector);
    directory_.push_back(sector);
  } else if (!fresh_.isMarked(directory_[index])) {
    QX_TRY(relocate(directory_, index, 0));
  }
  return writeSector(directory_[index], bytes, 0, sectorSize_);
}

std::uint64_t SectorStore::freeRoom() const {
  std::uint64_t free = 0;
  const std::uint64_t sectors = std::min<std::uint64_t>(fat_.size(), fileSectors_);
  for (std::uint64_t i = 0; i < sectors; ++i) free += fat_[i] == kFreeSector ? sectorSize_ : 0;
  const std::uint64_t miniSectors = std::min<std::uint64_t>(miniFat_.size(), miniStreamSize_ / kMiniSectorSize);
  for (std::uint64_t i = 0; i < miniSectors; ++i) free += miniFat_[i] == kFreeSector ? kMiniSectorSize : 0;
  return free;
}

// ---- allocation ----

void SectorStore::countFree(const std::vector<std::uint32_t>& table, std::vector<std::uint32_t>& counts) const {
  counts.assign(table.size() / entriesPerSector_, 0);
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i] == kFreeSector) ++counts[i / entriesPerSector_];
  }
}

void SectorStore::setFat(std::uint32_t sector, std::uint32_t value) {
  if ((fat_[sector] == kFreeSector) != (value == kFreeSector)) {
    if (value == kFreeSector) {
      ++freeInBlock_[sector / entriesPerSector_];
    } else {
      --freeInBlock_[sector / entriesPerSector_];
    }
  }
  fat_[sector] = value;
  fatDirty_.mark(sector / entriesPerSector_);
  changed_ = true;
}

void SectorStore::setMiniFat(std::uint32_t sector, std::uint32_t value) {
  if ((miniFat_[sector] == kFreeSector) != (value == kFreeSector)) {
    if (value == kFreeSector) {
      ++miniFreeInBlock_[sector / entriesPerSector_];
    } else {
      --miniFreeInBlock_[sector / entriesPerSector_];
    }
  }
  miniFat_[sector] = value;
  miniFatDirty_.mark(sector / entriesPerSector_);
  changed_ = true;
}

Result SectorStore::allocate(std::uint32_t& out) {
  for (;;) {
    for (std::size_t sector = freeCursor_; sector < fat_.size(); ++sector) {
      // A FAT sector's worth of entries without a free one is passed at once.
      if (freeInBlock_[sector / entriesPerSector_] == 0) {
        sector = (sector / entriesPerSector_ + 1) * entriesPerSector_ - 1;
        continue;
      }
      if (fat_[sector] == kFreeSector && !pinned_.isMarked(sector)) {
        out = static_cast<std::uint32_t>(sector);
        freeCursor_ = out + 1;
        setFat(out, kEndOfChain);
        fresh_.mark(out);
        fileSectors_ = std::max<std::uint64_t>(fileSectors_, std::uint64_t{out} + 1);
        return Result::ok;
      }
    }
    freeCursor_ = static_cast<std::uint32_t>(fat_.size());
    QX_TRY(growFat());
  }
}

// Adds one FAT sector, placed on the first sector it covers, and a DIFAT
// sector beside it when the header and the DIFAT chain are full.
Result SectorStore::growFat() {
  if (fat_.size() + 2 * std::uint64_t{entriesPerSector_} > std::uint64_t{kMaxRegularSector}) {
    return Result::tooLarge;
  }
  const auto location = static_cast<std::uint32_t>(fat_.size());
  fat_.resize(fat_.size() + entriesPerSector_, kFreeSector);
  freeInBlock_.push_back(entriesPerSector_);
  fresh_.grow(fat_.size());
  pinned_.grow(fat_.size());
  fatSectors_.push_back(location);
  fatDirty_.appendMarked();
  setFat(location, kFatSector);
  fresh_.mark(location);
  std::uint32_t used = location;
  const std::size_t index = fatSectors_.size() - 1;
  if (index >= kHeaderDifatEntries) {
    const std::size_t difatIndex = (index - kHeaderDifatEntries) / (entriesPerSector_ - 1);
    if (difatIndex >= difatSectors_.size()) {
      used = location + 1;
      setFat(used, kDifatSector);
      fresh_.mark(used);
      difatSectors_.push_back(used);
      difatDirty_.appendMarked();
      if (difatSectors_.size() > 1) difatDirty_.mark(difatSectors_.size() - 2);
    }
    difatDirty_.mark(difatIndex);
  }
  fileSectors_ = std::max<std::uint64_t>(fileSectors_, std::uint64_t{used} + 1);
  return Result::ok;
}

void SectorStore::freeSector(std::uint32_t sector) {
  setFat(sector, kFreeSector);
  if (fresh_.isMarked(sector)) {
    fresh_.unmark(sector);
    freeCursor_ = std::min(freeCursor_, sector);
  } else {
    pinned_.mark(sector);  // the committed state still uses it
    lowestPinned_ = std::min(lowestPinned_, sector);
  }
}

Result SectorStore::relocate(std::vector<std::uint32_t>& sectors, std::size_t index,
                             std::uint32_t mark) {
  const std::uint32_t old = sectors[index];
  std::uint32_t moved = 0;
  QX_TRY(allocate(moved));
  setFat(moved, mark != 0 ? mark : fat_[old]);
  if (mark == 0 && index > 0) setFat(sectors[index - 1], moved);
  freeSector(old);
  sectors[index] = moved;
  return Result::ok;
}

Result SectorStore::allocateMini(std::uint32_t& out) {
  for (;;) {
    for (std::size_t sector = miniFreeCursor_; sector < miniFat_.size(); ++sector) {
      if (miniFreeInBlock_[sector / entriesPerSector_] == 0) {
        sector = (sector / entriesPerSector_ + 1) * entriesPerSector_ - 1;
        continue;
      }
      if (miniFat_[sector] != kFreeSector) continue;
      out = static_cast<std::uint32_t>(sector);
      miniFreeCursor_ = out + 1;
      setMiniFat(out, kEndOfChain);
      const std::uint64_t end = (std::uint64_t{out} + 1) * kMiniSectorSize;
      if (end > miniStreamSize_) {
        QX_TRY(resizeRegular(miniStream_.sectors, miniStreamSize_, end, miniStreamSize_));
        miniStreamSize_ = end;
      }
      return Result::ok;
    }
    miniFreeCursor_ = static_cast<std::uint32_t>(miniFat_.size());
    if (miniFat_.size() + entriesPerSector_ > std::uint64_t{kMaxRegularSector}) return Result::tooLarge;
    miniFat_.resize(miniFat_.size() + entriesPerSector_, kFreeSector);
    miniFreeInBlock_.push_back(entriesPerSector_);
    miniFatDirty_.appendMarked();
  }
}

// ---- publishing ----

Result SectorStore::storeMiniFat() {
  const std::size_t needed = miniFat_.size() / entriesPerSector_;
  while (miniFatSectors_.size() < needed) {
    std::uint32_t sector = 0;
    QX_TRY(allocate(sector));
    if (!miniFatSectors_.empty()) setFat(miniFatSectors_.back(), sector);
    miniFatSectors_.push_back(sector);
  }
  std::vector<std::uint8_t> buffer(sectorSize_);
  for (const std::size_t i : miniFatDirty_.markedInOrder()) {
    if (!fresh_.isMarked(miniFatSectors_[i])) QX_TRY(relocate(miniFatSectors_, i, 0));
    encodeEntries(miniFat_.data() + i * entriesPerSector_, entriesPerSector_, buffer.data());
    QX_TRY(writeSector(miniFatSectors_[i], buffer.data(), 0, sectorSize_));
  }
  miniFatDirty_.clear();
  return Result::ok;
}

// Moves every changed FAT and DIFAT sector to a fresh sector. Moving one
// changes FAT entries (and a DIFAT entry), which may dirty further table
// sectors; the loop ends because fresh sectors are never moved again.
Result SectorStore::relocateTables() {
  for (bool moved = true; moved;) {
    moved = false;
    for (const std::size_t i : fatDirty_.markedInOrder()) {
      if (fresh_.isMarked(fatSectors_[i])) continue;
      QX_TRY(relocate(fatSectors_, i, kFatSector));
      if (i >= kHeaderDifatEntries) difatDirty_.mark((i - kHeaderDifatEntries) / (entriesPerSector_ - 1));
      moved = true;
    }
    for (const std::size_t k : difatDirty_.markedInOrder()) {
      if (fresh_.isMarked(difatSectors_[k])) continue;
      QX_TRY(relocate(difatSectors_, k, kDifatSector));
      if (k > 0) difatDirty_.mark(k - 1);  // its link to this one changed
      moved = true;
    }
  }
  return Result::ok;
}

Result SectorStore::writeTables() {
  std::vector<std::uint8_t> buffer(sectorSize_);
  for (const std::size_t i : fatDirty_.markedInOrder()) {
    encodeEntries(fat_.data() + i * entriesPerSector_, entriesPerSector_, buffer.data());
    QX_TRY(writeSector(fatSectors_[i], buffer.data(), 0, sectorSize_));
  }
  const std::size_t perDifat = entriesPerSector_ - 1;
  for (const std::size_t k : difatDirty_.markedInOrder()) {
    for (std::size_t j = 0; j < perDifat; ++j) {
      const std::size_t index = kHeaderDifatEntries + k * perDifat + j;
      storeU32(buffer.data() + 4 * j, index < fatSectors_.size() ? fatSectors_[index] : kFreeSector);
    }
    const std::uint32_t next = k + 1 < difatSectors_.size() ? difatSectors_[k + 1] : kEndOfChain;
    storeU32(buffer.data() + 4 * perDifat, next);
    QX_TRY(writeSector(difatSectors_[k], buffer.data(), 0, sectorSize_));
  }
  return Result::ok;
}

Result SectorStore::publish() {
  if (!changed_) return Result::ok;
  QX_TRY(storeMiniFat());
  QX_TRY(relocateTables());
  QX_TRY(writeTables());
  // Sectors allocated but never written (a resize without data) still have
  // to exist in the file for other readers.
  std::uint64_t fileSize = 0;
  if (file_.size(fileSize) != IoStatus::ok) return Result::ioError;
  const std::uint64_t needed = (fileSectors_ + 1) * sectorSize_;
  if (fileSize < needed) QX_TRY(resultFromIo(file_.truncate(needed)));
  QX_TRY(resultFromIo(file_.sync()));

  header_.fatSectorCount = static_cast<std::uint32_t>(fatSectors_.size());
  for (std::size_t i = 0; i < kHeaderDifatEntries; ++i) {
    header_.difat[i] = i < fatSectors_.size() ? fatSectors_[i] : kFreeSector;
  }
  header_.firstDifatSector = difatSectors_.empty() ? kEndOfChain : difatSectors_.front();
  header_.difatSectorCount = static_cast<std::uint32_t>(difatSectors_.size());
  header_.firstDirectorySector = directory_.front();
  header_.directorySectorCount =
      header_.majorVersion == 4 ? static_cast<std::uint32_t>(directory_.size()) : 0;
  header_.firstMiniFatSector = miniFatSectors_.empty() ? kEndOfChain : miniFatSectors_.front();
  header_.miniFatSectorCount = static_cast<std::uint32_t>(miniFatSectors_.size());
  std::uint8_t raw[kHeaderSize];
  encodeHeader(header_, raw);
  // The switch: one aligned 512-byte write.
  QX_TRY(resultFromIo(file_.writeAt(0, raw, sizeof raw)));
  QX_TRY(resultFromIo(file_.sync()));

  fresh_.clear();
  pinned_.clear();
  fatDirty_.clear();
  difatDirty_.clear();
  // Pinned sectors are free from now on; the mini cursor needs no reset
  // (mini sectors are never pinned), so a commit does not rescan the tables.
  freeCursor_ = std::min(freeCursor_, lowestPinned_);
  lowestPinned_ = kFreeSector;
  changed_ = false;
  trimFreeTail();
  return Result::ok;
}

// Cuts free sectors off the end of the file. The committed tables reference
// none of them, so this is safe at any moment after the header is durable;
// a failure only leaves the file longer.
void SectorStore::trimFreeTail() {
  std::uint64_t used = std::min<std::uint64_t>(fileSectors_, fat_.size());
  while (used > 0 && fat_[used - 1] == kFreeSector) --used;
  if (used < fileSectors_ && file_.truncate((used + 1) * sectorSize_) == IoStatus::ok) {
    fileSectors_ = used;
  }
}

}  // namespace quorix::compound

// Reading, writing and resizing the chain of one stream, in regular sectors
// or in the mini stream. Writes follow the copy-on-write rule of
// sector_store.h: a sector that the committed state may use is copied to a
// fresh one before it changes.
#include <algorithm>
#include <cstring>

#include "Platform/compound/sector_store.h"
#include "Platform/compound/try_result.h"

namespace quorix::compound {

namespace {

std::uint64_t sectorsFor(std::uint64_t size, std::uint64_t sectorSize) {
  return (size + sectorSize - 1) / sectorSize;
}

// Cuts [offset, offset + size) of a mini chain into runs of consecutive
// mini sectors and calls step(offset in the mini stream, length) for each.
// `outOfRange` when the chain does not cover the range.
template <typename Step>
Result forEachMiniRun(const std::vector<std::uint32_t>& sectors, std::uint64_t offset, std::size_t size,
                      Result outOfRange, Step step) {
  while (size > 0) {
    std::size_t index = static_cast<std::size_t>(offset / kMiniSectorSize);
    const auto within = static_cast<std::size_t>(offset % kMiniSectorSize);
    if (index >= sectors.size()) return outOfRange;
    const std::uint32_t first = sectors[index];
    std::size_t length = kMiniSectorSize - within;
    while (length < size && index + 1 < sectors.size() && sectors[index + 1] == sectors[index] + 1) {
      ++index;
      length += kMiniSectorSize;
    }
    length = std::min(length, size);
    QX_TRY(step(std::uint64_t{first} * kMiniSectorSize + within, length));
    offset += length;
    size -= length;
  }
  return Result::ok;
}

}  // namespace

Result SectorStore::loadChain(std::uint32_t start, std::uint64_t size, Chain& out) const {
  out = {};
  out.mini = size < kMiniStreamCutoff;
  if (size == 0) return Result::ok;  // an empty stream owns no sectors, whatever its start says
  if (size > maxStreamSize()) return Result::corrupt;
  if (out.mini) {
    QX_TRY(walkMiniChain(start, out.sectors));
    if (out.sectors.size() < sectorsFor(size, kMiniSectorSize)) return Result::corrupt;
  } else {
    QX_TRY(walkChain(start, out.sectors));
    if (out.sectors.size() < sectorsFor(size, sectorSize_)) return Result::corrupt;
  }
  return Result::ok;
}

Result SectorStore::claim(const Chain& chain) {
  if (!chain.mini) {
    for (const std::uint32_t sector : chain.sectors) QX_TRY(claimSector(sector));
    return Result::ok;
  }
  for (const std::uint32_t sector : chain.sectors) {
    if (sector >= claimedMini_.size() || claimedMini_[sector]) return Result::corrupt;
    claimedMini_[sector] = true;
  }
  return Result::ok;
}

Result SectorStore::readRegular(const std::vector<std::uint32_t>& sectors, std::uint64_t offset,
                                std::uint8_t* out, std::size_t size) {
  while (size > 0) {
    std::size_t index = static_cast<std::size_t>(offset / sectorSize_);
    const auto within = static_cast<std::size_t>(offset % sectorSize_);
    if (index >= sectors.size()) return Result::corrupt;
    const std::uint32_t first = sectors[index];
    // One read over a run of consecutive sectors.
    std::size_t length = sectorSize_ - within;
    while (length < size && index + 1 < sectors.size() && sectors[index + 1] == sectors[index] + 1) {
      ++index;
      length += sectorSize_;
    }
    length = std::min(length, size);
    QX_TRY(resultFromIo(file_.readAt(sectorOffset(first) + within, out, length)));
    out += length;
    offset += length;
    size -= length;
  }
  return Result::ok;
}

Result SectorStore::writeRegular(std::vector<std::uint32_t>& sectors, std::uint64_t offset,
                                 const std::uint8_t* in, std::size_t size) {
  // Sectors the write covers whole move to fresh sectors first, so that the
  // data then goes out in long runs; partly covered ones are merged below.
  const std::uint64_t firstWhole = (offset + sectorSize_ - 1) / sectorSize_;
  const std::uint64_t endWhole = std::min<std::uint64_t>((offset + size) / sectorSize_, sectors.size());
  for (std::uint64_t index = firstWhole; index < endWhole; ++index) {
    if (!fresh_.isMarked(sectors[index])) QX_TRY(relocate(sectors, static_cast<std::size_t>(index), 0));
  }
  std::vector<std::uint8_t> copy;
  while (size > 0) {
    std::size_t index = static_cast<std::size_t>(offset / sectorSize_);
    const auto within = static_cast<std::size_t>(offset % sectorSize_);
    if (index >= sectors.size()) return Result::invalidArgument;
    if (!fresh_.isMarked(sectors[index])) {
      // Copy-on-write: the old sector stays as the committed state has it.
      const std::size_t length = std::min<std::size_t>(sectorSize_ - within, size);
      copy.resize(sectorSize_);
      if (length < sectorSize_) QX_TRY(readSector(sectors[index], copy.data()));
      std::memcpy(copy.data() + within, in, length);
      QX_TRY(relocate(sectors, index, 0));
      QX_TRY(writeSector(sectors[index], copy.data(), 0, sectorSize_));
      in += length;
      offset += length;
      size -= length;
      continue;
    }
    const std::uint32_t first = sectors[index];
    std::size_t length = sectorSize_ - within;
    while (length < size && index + 1 < sectors.size() && sectors[index + 1] == sectors[index] + 1 &&
           fresh_.isMarked(sectors[index + 1])) {
      ++index;
      length += sectorSize_;
    }
    length = std::min(length, size);
    QX_TRY(writeSector(first, in, within, length));
    in += length;
    offset += length;
    size -= length;
  }
  return Result::ok;
}

Result SectorStore::read(const Chain& chain, std::uint64_t offset, std::uint8_t* out,
                         std::size_t size) {
  if (!chain.mini) return readRegular(chain.sectors, offset, out, size);
  return forEachMiniRun(chain.sectors, offset, size, Result::corrupt,
                        [&](std::uint64_t at, std::size_t length) {
                          const Result result = readRegular(miniStream_.sectors, at, out, length);
                          out += length;
                          return result;
                        });
}

Result SectorStore::write(Chain& chain, std::uint64_t offset, const std::uint8_t* in,
                          std::size_t size) {
  if (!chain.mini) return writeRegular(chain.sectors, offset, in, size);
  changed_ = true;
  return forEachMiniRun(chain.sectors, offset, size, Result::invalidArgument,
                        [&](std::uint64_t at, std::size_t length) {
                          const Result result = writeRegular(miniStream_.sectors, at, in, length);
                          in += length;
                          return result;
                        });
}

Result SectorStore::resizeRegular(std::vector<std::uint32_t>& sectors, std::uint64_t,
                                  std::uint64_t newSize, std::uint64_t) {
  const std::uint64_t needed = sectorsFor(newSize, sectorSize_);
  while (sectors.size() < needed) {
    std::uint32_t sector = 0;
    QX_TRY(allocate(sector));
    if (!sectors.empty()) setFat(sectors.back(), sector);
    sectors.push_back(sector);
  }
  if (sectors.size() > needed) {
    for (std::size_t i = static_cast<std::size_t>(needed); i < sectors.size(); ++i) freeSector(sectors[i]);
    sectors.resize(static_cast<std::size_t>(needed));
    if (!sectors.empty()) setFat(sectors.back(), kEndOfChain);
  }
  return Result::ok;
}

Result SectorStore::resizeMini(std::vector<std::uint32_t>& sectors, std::uint64_t,
                               std::uint64_t newSize, std::uint64_t) {
  const std::uint64_t needed = sectorsFor(newSize, kMiniSectorSize);
  while (sectors.size() < needed) {
    std::uint32_t sector = 0;
    QX_TRY(allocateMini(sector));
    if (!sectors.empty()) setMiniFat(sectors.back(), sector);
    sectors.push_back(sector);
  }
  if (sectors.size() > needed) {
    for (std::size_t i = static_cast<std::size_t>(needed); i < sectors.size(); ++i) {
      setMiniFat(sectors[i], kFreeSector);
      miniFreeCursor_ = std::min(miniFreeCursor_, sectors[i]);
    }
    sectors.resize(static_cast<std::size_t>(needed));
    if (!sectors.empty()) setMiniFat(sectors.back(), kEndOfChain);
  }
  return Result::ok;
}

Result SectorStore::zeroFill(Chain& chain, std::uint64_t from, std::uint64_t to) {
  static const std::uint8_t kZeros[4096] = {};
  while (from < to) {
    const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof kZeros, to - from));
    QX_TRY(write(chain, from, kZeros, length));
    from += length;
  }
  return Result::ok;
}

Result SectorStore::resize(Chain& chain, std::uint64_t oldSize, std::uint64_t newSize,
                           std::uint64_t zeroUpTo) {
  if (newSize > maxStreamSize()) return Result::tooLarge;
  const bool toMini = newSize < kMiniStreamCutoff;
  const std::uint64_t zeroEnd = std::min(zeroUpTo, newSize);
  if (chain.sectors.empty()) chain.mini = toMini;
  if (chain.mini == toMini) {
    QX_TRY(toMini ? resizeMini(chain.sectors, oldSize, newSize, zeroUpTo)
                  : resizeRegular(chain.sectors, oldSize, newSize, zeroUpTo));
    changed_ = true;
    return oldSize < zeroEnd ? zeroFill(chain, oldSize, zeroEnd) : Result::ok;
  }
  // Crossing the cutoff: the bytes kept are fewer than the cutoff either way.
  const std::uint64_t keep = std::min(oldSize, newSize);
  std::vector<std::uint8_t> data(static_cast<std::size_t>(keep));
  QX_TRY(read(chain, 0, data.data(), data.size()));
  Chain moved;
  moved.mini = toMini;
  Result result = toMini ? resizeMini(moved.sectors, 0, newSize, 0)
                         : resizeRegular(moved.sectors, 0, newSize, 0);
  if (result == Result::ok) result = write(moved, 0, data.data(), data.size());
  if (result == Result::ok && keep < zeroEnd) result = zeroFill(moved, keep, zeroEnd);
  if (result != Result::ok) {
    release(moved);
    return result;
  }
  release(chain);
  chain = std::move(moved);
  changed_ = true;
  return Result::ok;
}

void SectorStore::release(Chain& chain) {
  for (const std::uint32_t sector : chain.sectors) {
    if (chain.mini) {
      setMiniFat(sector, kFreeSector);
      miniFreeCursor_ = std::min(miniFreeCursor_, sector);
    } else {
      freeSector(sector);
    }
  }
  chain.sectors.clear();
}

}  // namespace quorix::compound

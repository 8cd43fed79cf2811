#include "Platform/compound/fault_block_file.h"

#include <algorithm>

namespace quorix::compound {

namespace {
constexpr std::uint64_t kBlock = 512;
}

FaultBlockFile::FaultBlockFile(std::vector<std::uint8_t> image, FaultPlan plan)
    : current_(image), durable_(std::move(image)), plan_(plan), random_(plan.seed | 1u) {}

std::uint32_t FaultBlockFile::nextRandom() {
  // xorshift32: deterministic for a given seed, so a failing case replays.
  random_ ^= random_ << 13;
  random_ ^= random_ >> 17;
  random_ ^= random_ << 5;
  return random_;
}

IoStatus FaultBlockFile::readAt(std::uint64_t offset, void* buffer, std::size_t size) {
  if (crashed_) return IoStatus::ioError;
  return current_.readAt(offset, buffer, size);
}

IoStatus FaultBlockFile::writeAt(std::uint64_t offset, const void* data, std::size_t size) {
  if (crashed_) return IoStatus::ioError;
  ++writes_;
  if (writes_ == plan_.crashAtWrite) {
    loseUnsyncedWrites();
    return IoStatus::ioError;
  }
  if (writes_ == plan_.failWriteAt) return plan_.failWriteStatus;
  const IoStatus status = current_.writeAt(offset, data, size);
  if (status != IoStatus::ok) return status;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  pending_.push_back({false, offset, std::vector<std::uint8_t>(bytes, bytes + size)});
  return IoStatus::ok;
}

IoStatus FaultBlockFile::sync() {
  if (crashed_) return IoStatus::ioError;
  ++syncs_;
  if (syncs_ == plan_.crashAtSync) {
    loseUnsyncedWrites();
    return IoStatus::ioError;
  }
  if (syncs_ == plan_.failSyncAt) return plan_.failSyncStatus;
  durable_ = current_;
  pending_.clear();
  return IoStatus::ok;
}

IoStatus FaultBlockFile::size(std::uint64_t& out) {
  if (crashed_) return IoStatus::ioError;
  return current_.size(out);
}

IoStatus FaultBlockFile::truncate(std::uint64_t size) {
  if (crashed_) return IoStatus::ioError;
  const IoStatus status = current_.truncate(size);
  if (status == IoStatus::ok) pending_.push_back({true, size, {}});
  return status;
}

void FaultBlockFile::loseUnsyncedWrites() {
  crashed_ = true;
  for (const PendingWrite& write : pending_) {
    if (write.isTruncate) {
      const bool kept = plan_.crashMode == CrashMode::keepAll ||
                        (plan_.crashMode != CrashMode::dropAll && (nextRandom() & 1u) != 0);
      if (kept) durable_.truncate(write.offset);
      continue;
    }
    std::uint64_t position = write.offset;
    const std::uint64_t end = write.offset + write.bytes.size();
    while (position < end) {
      const std::uint64_t blockEnd = std::min(end, (position / kBlock + 1) * kBlock);
      const std::uint8_t* piece = write.bytes.data() + (position - write.offset);
      const std::size_t length = static_cast<std::size_t>(blockEnd - position);
      unsigned choice = 0;  // 0 keep, 1 drop, 2 junk
      switch (plan_.crashMode) {
        case CrashMode::keepAll: choice = 0; break;
        case CrashMode::dropAll: choice = 1; break;
        case CrashMode::torn: choice = nextRandom() % 2u; break;
        case CrashMode::trash: choice = nextRandom() % 3u; break;
      }
      if (choice == 2 && position < kBlock) choice = nextRandom() % 2u;
      if (choice == 0) {
        durable_.writeAt(position, piece, length);
      } else if (choice == 2) {
        std::vector<std::uint8_t> junk(length);
        for (auto& byte : junk) byte = static_cast<std::uint8_t>(nextRandom());
        durable_.writeAt(position, junk.data(), length);
      }
      position = blockEnd;
    }
  }
  pending_.clear();
}

}  // namespace quorix::compound

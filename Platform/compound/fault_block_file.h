// A fault-injecting file for tests: fails the Nth write or sync, or "loses
// power" at the Nth write or sync. It keeps two images: the current one that
// reads see, and the durable one that survives a power cut (what the last
// successful sync made durable). At a power cut, each write made since the
// last sync is resolved 512-byte block by block according to the crash mode:
// kept, dropped (the old bytes stay) or, in trash mode, replaced by junk.
//
// Model of the disk: one aligned 512-byte block is written whole or not at
// all, but a write of several blocks can tear between them, and trash mode
// lets any block but the first (the file header, which is always written
// alone and last) come back as junk. After a power cut every call fails.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/compound/block_file.h"

namespace quorix::compound {

enum class CrashMode {
  keepAll,   // every unsynced write reached the disk
  dropAll,   // none did
  torn,      // each unsynced block reached the disk or not, at random
  trash,     // each unsynced block was kept, dropped or turned to junk, at random
};

struct FaultPlan {
  std::uint64_t failWriteAt = 0;  // 1-based; 0 never. That write fails and changes nothing.
  IoStatus failWriteStatus = IoStatus::ioError;
  std::uint64_t failSyncAt = 0;   // that sync reports an error; its writes stay unsynced
  IoStatus failSyncStatus = IoStatus::ioError;  // the error it reports
  std::uint64_t crashAtWrite = 0; // power is lost just before that write
  std::uint64_t crashAtSync = 0;  // power is lost during that sync
  CrashMode crashMode = CrashMode::keepAll;
  std::uint32_t seed = 1;         // for torn and trash
};

class FaultBlockFile final : public BlockFile {
 public:
  FaultBlockFile(std::vector<std::uint8_t> image, FaultPlan plan);

  IoStatus readAt(std::uint64_t offset, void* buffer, std::size_t size) override;
  IoStatus writeAt(std::uint64_t offset, const void* data, std::size_t size) override;
  IoStatus sync() override;
  IoStatus size(std::uint64_t& out) override;
  IoStatus truncate(std::uint64_t size) override;

  bool crashed() const { return crashed_; }
  std::uint64_t writeCount() const { return writes_; }
  std::uint64_t syncCount() const { return syncs_; }
  // What reads see now (every write that returned ok).
  const std::vector<std::uint8_t>& currentImage() const { return current_.bytes(); }
  // What the disk holds after a power cut; before one, what the last
  // successful sync made durable.
  const std::vector<std::uint8_t>& durableImage() const { return durable_.bytes(); }

 private:
  struct PendingWrite {
    bool isTruncate = false;
    std::uint64_t offset = 0;  // the new size for a truncate
    std::vector<std::uint8_t> bytes;
  };
  void loseUnsyncedWrites();
  std::uint32_t nextRandom();

  MemoryBlockFile current_;
  MemoryBlockFile durable_;
  std::vector<PendingWrite> pending_;
  FaultPlan plan_;
  std::uint64_t writes_ = 0;
  std::uint64_t syncs_ = 0;
  std::uint32_t random_;
  bool crashed_ = false;
};

}  // namespace quorix::compound

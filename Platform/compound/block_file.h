// The bottom layer of the compound-file code: a file of bytes addressed by
// offset. Everything above reads and writes through this interface, so a
// test can put a memory image or a fault-injecting fake underneath.
//
// A read distinguishes three outcomes: every byte read, a short read (the
// rest of the buffer is zero-filled), or an error. A write is whole or an
// error; disk full has its own status.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/compound/file_stamp.h"

namespace quorix::compound {

enum class IoStatus {
  ok,
  shortRead,  // the file ended first; the rest of the buffer is zeros
  diskFull,
  ioError,
};

class BlockFile {
 public:
  virtual ~BlockFile() = default;

  virtual IoStatus readAt(std::uint64_t offset, void* buffer, std::size_t size) = 0;
  virtual IoStatus writeAt(std::uint64_t offset, const void* data, std::size_t size) = 0;
  // Makes every earlier write durable before it returns.
  virtual IoStatus sync() = 0;
  virtual IoStatus size(std::uint64_t& out) = 0;
  // Shortens or lengthens (with zeros) the file.
  virtual IoStatus truncate(std::uint64_t size) = 0;
  // The file's present stamp; false for files that have none (in memory),
  // whose parsed tables are therefore never kept between opens.
  virtual bool stamp(FileStamp& out) {
    (void)out;
    return false;
  }
  // The clock that stamps the file's changes, read now (file_stamp.h);
  // false for files that have no stamp.
  virtual bool stampClock(StampClock& out) {
    (void)out;
    return false;
  }
};

// A file held in memory: the byte array under memory-backed storages, and
// the durable image the fault fake hands back after a simulated crash.
class MemoryBlockFile final : public BlockFile {
 public:
  MemoryBlockFile() = default;
  explicit MemoryBlockFile(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

  IoStatus readAt(std::uint64_t offset, void* buffer, std::size_t size) override;
  IoStatus writeAt(std::uint64_t offset, const void* data, std::size_t size) override;
  IoStatus sync() override { return IoStatus::ok; }
  IoStatus size(std::uint64_t& out) override;
  IoStatus truncate(std::uint64_t size) override;

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Largest image a memory file accepts; a write past it reports disk full.
inline constexpr std::uint64_t kMemoryFileLimit = std::uint64_t{1} << 32;

}  // namespace quorix::compound

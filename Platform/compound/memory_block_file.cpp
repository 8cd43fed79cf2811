#include <algorithm>
#include <cstring>

#include "Platform/compound/block_file.h"

namespace quorix::compound {

IoStatus MemoryBlockFile::readAt(std::uint64_t offset, void* buffer, std::size_t size) {
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::size_t available = 0;
  if (offset < bytes_.size()) {
    available = static_cast<std::size_t>(std::min<std::uint64_t>(size, bytes_.size() - offset));
    std::memcpy(out, bytes_.data() + offset, available);
  }
  if (available == size) return IoStatus::ok;
  std::memset(out + available, 0, size - available);
  return IoStatus::shortRead;
}

IoStatus MemoryBlockFile::writeAt(std::uint64_t offset, const void* data, std::size_t size) {
  if (offset > kMemoryFileLimit || size > kMemoryFileLimit - offset) return IoStatus::diskFull;
  const std::uint64_t end = offset + size;
  if (end > bytes_.size()) bytes_.resize(static_cast<std::size_t>(end), 0);
  if (size != 0) std::memcpy(bytes_.data() + offset, data, size);
  return IoStatus::ok;
}

IoStatus MemoryBlockFile::size(std::uint64_t& out) {
  out = bytes_.size();
  return IoStatus::ok;
}

IoStatus MemoryBlockFile::truncate(std::uint64_t size) {
  if (size > kMemoryFileLimit) return IoStatus::diskFull;
  bytes_.resize(static_cast<std::size_t>(size), 0);
  return IoStatus::ok;
}

}  // namespace quorix::compound

// The MachineRecordFile: the server's stored record of one PC, a u16 length
// N followed by the N bytes of the PC's InventoryBuffer exactly as it sent
// it. The server writes it whole; the server and the query library read it.
//
// Readers of single fields and filters walk every byte after the length word
// (afterLength) and never consult N, so a record whose length word is wrong
// still yields what its items hold; only the MACHINE_INFO reply, which hands
// the stored inventory on, goes by N.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "Common/byte_codec.h"
#include "Common/inventory_buffer.h"

namespace quorix {

inline constexpr std::size_t kMachineRecordLengthSize = 2;
// The largest record: the length word and the largest inventory.
inline constexpr std::size_t kMaxMachineRecordFileBytes = kMachineRecordLengthSize + kMaxInventoryBufferBytes;

// The record's bytes for an inventory. False, with out left as it was, when
// the inventory does not fit the u16 length: it is refused, never cut.
[[nodiscard]] bool writeMachineRecordFile(std::span<const std::uint8_t> inventory, std::vector<std::uint8_t>& out);

struct MachineRecordParts {
  std::uint16_t length = 0;                   // N, as the record declares it
  std::span<const std::uint8_t> afterLength;  // every byte after the length word

  // True when the file holds all N bytes the length word promises.
  bool whole() const { return afterLength.size() >= length; }
  // The N bytes of the stored inventory; only meaningful when whole().
  std::span<const std::uint8_t> inventory() const {
    return afterLength.first(afterLength.size() < length ? afterLength.size() : length);
  }
};

// Splits a record file's bytes. ShortInput when the file is too short for
// its length word (out is then left as it was).
DecodeError splitMachineRecordFile(std::span<const std::uint8_t> file, MachineRecordParts& out);

}  // namespace quorix

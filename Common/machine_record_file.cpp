#include "Common/machine_record_file.h"

namespace quorix {

bool writeMachineRecordFile(std::span<const std::uint8_t> inventory, std::vector<std::uint8_t>& out) {
  if (inventory.size() > kMaxInventoryBufferBytes) return false;
  ByteWriter writer;
  writer.writeU16(static_cast<std::uint16_t>(inventory.size()));
  writer.writeBytes(inventory.data(), inventory.size());
  out = writer.take();
  return true;
}

DecodeError splitMachineRecordFile(std::span<const std::uint8_t> file, MachineRecordParts& out) {
  ByteReader reader(file);
  std::uint16_t length = 0;
  if (const DecodeError e = reader.readU16(length); e != DecodeError::None) return e;
  out.length = length;
  out.afterLength = file.subspan(kMachineRecordLengthSize);
  return DecodeError::None;
}

}  // namespace quorix

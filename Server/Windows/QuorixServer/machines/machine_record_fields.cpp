#include "Server/Windows/QuorixServer/machines/machine_record_fields.h"

#include <cerrno>
#include <vector>

#include "Common/byte_codec.h"
#include "Platform/file_io.h"
#include "Server/Windows/QuorixServer/core/fatal_exit.h"

namespace quorix::server {

namespace {

bool skipStrings(ByteReader& reader, int count) {
  std::string ignored;
  for (int i = 0; i < count; ++i) {
    if (reader.readString16(ignored) != DecodeError::None) return false;
  }
  return true;
}

}  // namespace

bool ParseThroughBuffer(std::span<const std::uint8_t> hardware, std::optional<std::string>& text,
                        std::uint16_t selector) {
  text.reset();
  if (selector != SYSINFO_COMPUTER_NAME && selector != SYSINFO_OS_NAME && selector != SYSINFO_IP_ADDRESS) {
    return true;
  }
  ByteReader reader(hardware);
  // Processor identifier, speed and vendor; the number of processors; the memory.
  if (!skipStrings(reader, 3) || reader.skip(2 + 4) != DecodeError::None) return false;
  std::string field;
  if (reader.readString16(field) != DecodeError::None) return false;  // Windows name
  if (selector == SYSINFO_OS_NAME) {
    text = std::move(field);
    return true;
  }
  // Three version numbers; service pack, ProductId, ProductKey, organisation, owner.
  if (reader.skip(12) != DecodeError::None || !skipStrings(reader, 5)) return false;
  if (reader.readString16(field) != DecodeError::None) return false;  // IP address text
  if (selector == SYSINFO_IP_ADDRESS) {
    text = std::move(field);
    return true;
  }
  if (reader.readString16(field) != DecodeError::None) return false;  // computer name
  text = std::move(field);
  return true;
}

std::uint32_t GetInfoFromBuffer(ServerContext& context, const std::string& path, std::optional<std::string>& text,
                                std::uint16_t selector) {
  text.reset();
  std::vector<std::uint8_t> bytes;
  const platform::FileStatus read = platform::readFilePrefix(path, kMaxRecordFileBytes, bytes);
  if (!read.ok()) return 0xFF;
  // The record length, the item count and the hardware item's length, then the item.
  ByteReader reader(bytes);
  std::uint16_t recordLength = 0, itemCount = 0, hardwareLength = 0;
  std::vector<std::uint8_t> hardware;
  const bool whole = reader.readU16(recordLength) == DecodeError::None &&
                     reader.readU16(itemCount) == DecodeError::None &&
                     reader.readU16(hardwareLength) == DecodeError::None &&
                     reader.readBytes(hardwareLength, hardware) == DecodeError::None;
  if (!whole || !ParseThroughBuffer(hardware, text, selector)) {
    text.reset();
    ReportFailure(context, "GetInfoFromBuffer", "Error in reading database file", path, kSeverityAbandon, EILSEQ);
    return 0xFF;
  }
  return 0;
}

}  // namespace quorix::server

#include "Server/Windows/QuorixServer/machines/machine_record_fields.h"

#include <cerrno>
#include <string_view>
#include <vector>

#include "Common/inventory_reader.h"
#include "Common/machine_record_file.h"
#include "Platform/files/file_io.h"
#include "Server/Windows/QuorixServer/core/fatal_exit.h"

namespace quorix::server {

namespace {

std::optional<ScalarField> fieldOf(std::uint16_t selector) {
  switch (selector) {
    case SYSINFO_COMPUTER_NAME: return ScalarField::ComputerName;
    case SYSINFO_OS_NAME: return ScalarField::WindowsName;
    case SYSINFO_IP_ADDRESS: return ScalarField::IpAddress;
    default: return std::nullopt;
  }
}

}  // namespace

bool ParseThroughBuffer(std::span<const std::uint8_t> hardware, std::optional<std::string>& text,
                        std::uint16_t selector) {
  text.reset();
  const std::optional<ScalarField> field = fieldOf(selector);
  if (!field) return true;
  HardwareItemReader reader(hardware);
  InventoryScalars<std::string_view> scalars;
  int fieldsRead = 0;
  // The fields after the one asked for need not be readable.
  if (reader.readScalars(scalars, fieldsRead) != DecodeError::None && fieldsRead < static_cast<int>(*field)) {
    return false;
  }
  text = std::string(*scalarText(scalars, *field));
  return true;
}

std::uint32_t GetInfoFromBuffer(ServerContext& context, const std::string& path, std::optional<std::string>& text,
                                std::uint16_t selector) {
  text.reset();
  std::vector<std::uint8_t> bytes;
  const platform::FileStatus read = platform::readFilePrefix(path, kMaxMachineRecordFileBytes, bytes);
  if (!read.ok()) return 0xFF;
  return GetInfoFromRecordBytes(context, path, bytes, text, selector);
}

std::uint32_t GetInfoFromRecordBytes(ServerContext& context, const std::string& path,
                                     std::span<const std::uint8_t> bytes, std::optional<std::string>& text,
                                     std::uint16_t selector) {
  text.reset();
  // The record's length, the item count and the whole hardware item; the
  // length is not checked against the bytes that follow it.
  MachineRecordParts record;
  InventoryItems items;
  if (splitMachineRecordFile(bytes, record) == DecodeError::None) items = locateInventoryItems(record.afterLength);
  if (!items.itemCount || !items.hardware.whole() || !ParseThroughBuffer(items.hardware.bytes, text, selector)) {
    text.reset();
    ReportFailure(context, "GetInfoFromBuffer", "Error in reading database file", path, kSeverityAbandon, EILSEQ);
    return 0xFF;
  }
  return 0;
}

}  // namespace quorix::server

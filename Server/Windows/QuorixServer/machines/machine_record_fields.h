// Single fields of a stored inventory: the computer name, the Windows name
// and the IP address text of a machine record file, read for the machine
// status reply and for filling the system list from the database folder.
//
// The record (Common/machine_record_file.h) is read through the
// InventoryBuffer's reader (Common/inventory_reader.h): the item count and a
// whole hardware item must be there; only the hardware item's fields up to
// the one asked for are read, each checked against the item before it is.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace quorix::server {

struct ServerContext;

inline constexpr std::uint16_t SYSINFO_COMPUTER_NAME = 0x5001;  // hardware field 16
inline constexpr std::uint16_t SYSINFO_OS_NAME = 0x5002;        // hardware field 6
inline constexpr std::uint16_t SYSINFO_IP_ADDRESS = 0x5003;     // hardware field 15

// Reads one field of the record at path. 0 with the text (left empty, as
// nullopt, when the selector names none of the three fields); 0xFF when the
// file cannot be opened (nothing logged) or is short or malformed (logged,
// severity 19).
std::uint32_t GetInfoFromBuffer(ServerContext& context, const std::string& path, std::optional<std::string>& text,
                                std::uint16_t selector);

// As GetInfoFromBuffer, over the record's bytes already read from path (for
// a reader that needs more of the record than one field).
std::uint32_t GetInfoFromRecordBytes(ServerContext& context, const std::string& path,
                                     std::span<const std::uint8_t> bytes, std::optional<std::string>& text,
                                     std::uint16_t selector);

// The field walk over the hardware item. False when a field runs past the
// item; true with text (nullopt for an unknown selector) otherwise.
bool ParseThroughBuffer(std::span<const std::uint8_t> hardware, std::optional<std::string>& text,
                        std::uint16_t selector);

}  // namespace quorix::server

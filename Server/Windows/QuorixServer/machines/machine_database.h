// The machine database: one record file per PC in the database folder,
// named by the PC's lower-case name, holding a u16 length N and the N bytes
// of the inventory exactly as the PC's client sent it after SYSTEM_INFO.
//
// Invariants:
//   - a record file is replaced whole and atomically: the new record is
//     written and synced in the staging folder ".staging" inside the database
//     folder, then renamed over the old one, and the folder is synced. The
//     rename never leaves the database folder's file system, which may be a
//     volume of its own. A reader therefore sees the old record or the new
//     one, never a mix;
//   - names that begin with "." are not machine records: every listing of
//     the database folder (the system list, the queries, the licence table,
//     the move) passes them over, so none meets the staging folder or a
//     half-written record in it, and no machine's record can take the
//     staging folder's name;
//   - a name becomes part of a path only when it is a single safe element
//     (no "/", "\", "..", NUL);
//   - an inventory that does not fit the u16 length is refused and the old
//     record stays;
//   - a record is written only when its bytes change: an upload that
//     matches the stored record byte for byte leaves the file untouched.
//
// Writers hold the machine-database lock of the context (taken by the
// SYSTEM_INFO handler); readers take no lock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Server/Windows/QuorixServer/core/ip_address.h"

namespace quorix::server {

struct ServerContext;

// True when an entry of the database folder can be a machine's record: a
// safe single name that does not begin with ".".
bool isMachineRecordName(std::string_view name);

// The record file of a machine; false when the name cannot name a record.
bool machineRecordPath(const std::string& databasePath, const std::string& name, std::string& path);

// The name of the staging folder inside the database folder.
inline constexpr const char* kRecordStagingName = ".staging";

// Where a record is written before it is renamed into place: the staging
// folder inside the database folder ("<database folder>/.staging").
std::string recordStagingFolder(const std::string& databasePath);

// Removes the staging folder of a database folder with whatever a crash
// left in it. True when it is gone (or was never there).
bool removeRecordStaging(const std::string& databasePath);

// Replaces the record of the listed machine at this address with the
// inventory, unless the stored record already holds exactly these bytes.
// Every failure is logged and leaves the old record as it was.
void Write2Database(ServerContext& context, IpAddress peer, const std::vector<std::uint8_t>& inventory);

// MachineInfoReply for a machine: u16 MACHINE_INFO and the stored inventory,
// or the 4 bytes 08 20 00 00 when the name has no record (or is not a
// name that can have one). False, with the failure logged, when a record
// exists but cannot be read whole; the request is then abandoned.
bool ConstructInfoBuffer(ServerContext& context, const std::string& systemName, std::vector<std::uint8_t>& reply);

// Builds the MachineInfoReply from the bytes of a record file. 0 on
// success; 0xFF (logged, severity 19) when the length or the inventory
// cannot be read whole.
std::uint32_t ReadFromDatabase(ServerContext& context, const std::vector<std::uint8_t>& recordFile,
                               std::vector<std::uint8_t>& reply);

}  // namespace quorix::server

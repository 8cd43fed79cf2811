#include "Server/Windows/QuorixServer/machines/machine_database.h"

#include <cerrno>

#include "Common/byte_codec.h"
#include "Common/machine_record_file.h"
#include "Common/wire_codes.h"
#include "Platform/files/file_io.h"
#include "Platform/files/folder_list.h"
#include "Platform/files/paths.h"
#include "Server/Windows/QuorixServer/core/fatal_exit.h"
#include "Server/Windows/QuorixServer/machines/host_lookup.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/machines/system_list.h"

namespace quorix::server {

namespace {

constexpr const char* kWriter = "Write2Database";

// Writes the record to temporary, syncs it and renames it over path, then
// syncs the folder. On failure the temporary file is removed and path is
// untouched; the errno of the failing step is returned (0 on success).
int replaceRecord(const std::string& temporary, const std::string& path, const std::vector<std::uint8_t>& record,
                  bool& openFailed) {
  platform::ReplaceOptions options;
  options.temporary = temporary;
  platform::ReplaceStep failedAt = platform::ReplaceStep::Open;
  const platform::FileStatus status = platform::replaceFileAtomically(path, record, options, &failedAt);
  openFailed = !status.ok() && failedAt == platform::ReplaceStep::Open;
  return status.ok() ? 0 : status.error;
}

}  // namespace

bool isMachineRecordName(std::string_view name) { return isSafePathElement(name) && name.front() != '.'; }

bool machineRecordPath(const std::string& databasePath, const std::string& name, std::string& path) {
  if (!isMachineRecordName(name)) return false;
  path = platform::joinPath(databasePath, name);
  return true;
}

std::string recordStagingFolder(const std::string& databasePath) {
  return platform::joinPath(databasePath.empty() ? "." : databasePath, kRecordStagingName);
}

bool removeRecordStaging(const std::string& databasePath) {
  const std::string staging = recordStagingFolder(databasePath);
  std::vector<std::string> names;
  if (platform::listFolderNames(staging, names).code == platform::FileCode::NotFound) return true;
  for (const std::string& name : names) (void)platform::removeFile(platform::joinPath(staging, name));
  const platform::FileStatus removed = platform::removeFolder(staging);
  return removed.ok() || removed.code == platform::FileCode::NotFound;
}

void Write2Database(ServerContext& context, IpAddress peer, const std::vector<std::uint8_t>& inventory) {
  std::string name;
  if (!FindSystemByAddr(context, peer, name)) {
    WriteErrorLog(context, quotedFunction(kWriter), "Write2Database failed for (" + peer.dotted() + ") ***\n", "", 0);
    return;
  }
  const ServerSettings settings = context.settings.current();
  std::string path;
  if (!machineRecordPath(settings.databasePath, name, path)) {
    ReportFailure(context, kWriter, "Invalid system name", name, kSeverityAbandon, EINVAL);
    return;
  }
  // The record's length is a u16: a larger inventory is refused, never cut.
  std::vector<std::uint8_t> record;
  if (!writeMachineRecordFile(inventory, record)) {
    ReportFailure(context, kWriter, "Inventory too large for the database record", peer.dotted(), kSeverityAbandon,
                  EFBIG);
    return;
  }

  // A client answers every poll with its inventory, mostly the same as the
  // last one: a record already stored byte for byte is left as it is, so
  // an unchanged PC costs one read instead of a write, two syncs and a
  // rename. (One byte more than the record is read, so that a longer file
  // never passes for it.)
  std::vector<std::uint8_t> stored;
  if (platform::readFilePrefix(path, record.size() + 1, stored).ok() && stored == record) return;

  const bool existed = platform::pathKind(path) == platform::PathKind::File;
  const std::string staging = recordStagingFolder(settings.databasePath);
  platform::FileStatus made = platform::makeFolders(staging);
  bool openFailed = true;
  int error = made.ok() ? replaceRecord(platform::joinPath(staging, name), path, record, openFailed) : made.error;
  if (error == 0) return;
  if (openFailed) {
    ReportFailure(context, kWriter,
                  existed ? "Unable to open database file" : "Unable to open database file for writing", path,
                  kSeverityAbandon, error);
  } else {
    WriteErrorLog(context, quotedFunction(kWriter),
                  "Error writing DB file for system = " + escapeLogText(name) + "(" + peer.dotted() + "); \n", "", error);
  }
}

std::uint32_t ReadFromDatabase(ServerContext& context, const std::vector<std::uint8_t>& recordFile,
                               std::vector<std::uint8_t>& reply) {
  constexpr const char* kFunction = "ReadFromDatabase";
  MachineRecordParts record;
  if (splitMachineRecordFile(recordFile, record) != DecodeError::None) {
    ReportFailure(context, kFunction, "Unable to read database file - buflen", "", kSeverityAbandon, EILSEQ);
    return 0xFF;
  }
  // A record whose inventory is shorter than its length is damaged: only
  // this request is abandoned.
  if (!record.whole()) {
    ReportFailure(context, kFunction, "Unable to read database file - *buffer", "", kSeverityAbandon, EILSEQ);
    return 0xFF;
  }
  const std::span<const std::uint8_t> inventory = record.inventory();
  ByteWriter out;
  out.writeU16(MACHINE_INFO);
  out.writeBytes(inventory.data(), inventory.size());
  reply = out.take();
  return 0;
}

bool ConstructInfoBuffer(ServerContext& context, const std::string& systemName, std::vector<std::uint8_t>& reply) {
  std::vector<std::uint8_t> empty(4, 0);
  storeU16(empty.data(), MACHINE_INFO);
  std::string path;
  if (!machineRecordPath(context.settings.current().databasePath, LowerCaseName(systemName), path)) {
    WriteErrorLog(context, quotedFunction("ConstructInfoBuffer"), "Invalid system name", "", EINVAL);
    reply = std::move(empty);
    return true;
  }
  std::vector<std::uint8_t> record;
  if (!platform::readFilePrefix(path, kMaxMachineRecordFileBytes, record).ok()) {
    reply = std::move(empty);
    return true;
  }
  return ReadFromDatabase(context, record, reply) == 0;
}

}  // namespace quorix::server

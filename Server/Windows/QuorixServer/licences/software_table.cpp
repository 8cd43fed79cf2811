#include "Server/Windows/QuorixServer/licences/software_table.h"

#include <cerrno>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "Common/inventory_reader.h"
#include "Common/machine_record_file.h"
#include "Common/wire_codes.h"
#include "Platform/file_io.h"
#include "Platform/folder_list.h"
#include "Server/Windows/QuorixServer/core/fatal_exit.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/machines/machine_record_fields.h"
#include "Server/Windows/QuorixServer/licences/text_case.h"

namespace quorix::server {

namespace {

constexpr const char* kBuild = "BuildSoftwareInfoList";

void reportBuild(ServerContext& context, const char* message, const std::string& path, int errorNumber) {
  ReportFailure(context, kBuild, message, path, kSeverityAbandon, errorNumber);
}

// Counts the software names of one record (Common/machine_record_file.h):
// past its length word the item count, a whole hardware item and the
// software item's length must be there; then come the name count and the
// names. The names are read up to the end of the record, not only as far
// as the software item's own length reaches. A record that ends early is
// logged; the names before the fault stay counted.
void countRecordNames(ServerContext& context, const std::vector<std::uint8_t>& record, const std::string& path,
                      const std::string& machine, SoftwareList& list) {
  MachineRecordParts parts;
  if (splitMachineRecordFile(record, parts) != DecodeError::None) return;  // an empty record has nothing to count
  const InventoryItems items = locateInventoryItems(parts.afterLength);
  std::uint16_t names = 0;
  SoftwareItemReader in(items.software.throughEnd);
  if (!items.itemCount || !items.hardware.whole() || !items.software.located ||
      in.readProgramCount(names) != DecodeError::None) {
    reportBuild(context, "Unexpected end of file encountered", path, EILSEQ);
    return;
  }
  for (std::uint16_t i = 0; i < names; ++i) {
    std::string name;
    if (in.readProgram(name) != DecodeError::None) {
      reportBuild(context, "Unexpected end of file encountered", path, EILSEQ);
      return;
    }
    InsertToSoftwareList(list, name, machine);
  }
}

}  // namespace

void InsertToSoftwareList(SoftwareList& list, const std::string& name, const std::string& machine) {
  auto place = list.begin();
  while (place != list.end() && compareNoCase(place->name, name) < 0) ++place;
  if (place != list.end() && equalsNoCase(place->name, name)) {
    ++place->installations;
    place->pcs += machine + ";";
    return;
  }
  SwNode node;
  node.name = name;
  node.installations = 1;
  node.pcs = machine + ";";
  list.insert(place, std::move(node));
}

std::uint32_t BuildSoftwareInfoList(ServerContext& context, const std::string& databasePath, SoftwareList& list) {
  std::lock_guard<std::recursive_mutex> lock(context.locks.machineDatabase);
  std::vector<std::string> names;
  if (const platform::FileStatus listed = platform::listFolderNames(databasePath, names); !listed.ok()) {
    // A folder that cannot be listed counts as empty.
    reportBuild(context, "_findfirst failed to get database files", databasePath, listed.error);
    return 0;
  }
  const std::string prefix = databasePath.empty() || databasePath.back() == '/' ? databasePath : databasePath + "/";
  for (const std::string& entryName : names) {
    const std::string path = prefix + entryName;
    std::vector<std::uint8_t> record;
    const platform::FileStatus read = platform::readWholeFile(path, kMaxMachineRecordFileBytes, record);
    if (read.code == platform::FileCode::TooLarge) {
      reportBuild(context, "Error reading database file", path, EFBIG);
      continue;
    }
    if (!read.ok()) {
      // A subfolder or an unreadable file ends the whole build.
      reportBuild(context, "Unable to open database file", path, read.error != 0 ? read.error : EISDIR);
      return kResultError;
    }
    std::optional<std::string> computerName;
    std::string machine = entryName;
    if (GetInfoFromBuffer(context, path, computerName, SYSINFO_COMPUTER_NAME) == 0 && computerName) {
      machine = *computerName;
    }
    countRecordNames(context, record, path, machine, list);
  }
  return 0;
}

std::uint32_t RefreshSoftwareTable(
    ServerContext& context,
    const std::function<bool(const SoftwareList& list, const std::vector<std::uint8_t>& file)>& step) {
  std::lock_guard<std::recursive_mutex> lock(context.locks.softwareInfo);
  SoftwareList list;
  const std::uint32_t present = IsSoftwareInfoPresent(context);
  // A folder named swinfo is a failure, reported to the caller as one.
  if (present == kResultError) return kResultError;
  if (present == 1 && ReadSoftwareInfoDb(context, list) != 0) return kResultError;
  if (BuildSoftwareInfoList(context, context.settings.current().databasePath, list) != 0) return kResultError;
  std::vector<std::uint8_t> written;
  if (WriteSoftwareInfoDb(context, list, written) != 0) return kResultError;
  return step(list, written) ? 0 : kResultError;
}

}  // namespace quorix::server

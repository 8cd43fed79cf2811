#include "Server/Windows/QuorixServer/licences/software_table.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "Common/inventory_reader.h"
#include "Common/machine_record_file.h"
#include "Common/wire_codes.h"
#include "Platform/files/file_io.h"
#include "Platform/files/folder_list.h"
#include "Server/Windows/QuorixServer/core/fatal_exit.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/machines/machine_database.h"
#include "Server/Windows/QuorixServer/machines/machine_names.h"
#include "Server/Windows/QuorixServer/machines/machine_record_fields.h"
#include "Server/Windows/QuorixServer/licences/software_list_builder.h"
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
void countRecordNames(ServerContext& context, std::span<const std::uint8_t> record, const std::string& path,
                      const std::string& machine, SoftwareListBuilder& titles) {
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
  std::string_view name;  // a view into the record: nothing is copied but a new title
  for (std::uint16_t i = 0; i < names; ++i) {
    if (in.readProgram(name) != DecodeError::None) {
      reportBuild(context, "Unexpected end of file encountered", path, EILSEQ);
      return;
    }
    titles.add(name, machine);
  }
}

// Reads a record file into buffer, up to its size: size is what the file
// held, buffer.size() when it holds more.
platform::FileStatus readRecord(const std::string& path, std::vector<std::uint8_t>& buffer, std::size_t& size) {
  platform::File file;
  if (const platform::FileStatus opened = platform::openFile(path, platform::OpenMode::Read, file); !opened.ok()) {
    return opened;
  }
  return file.readUpTo(0, buffer.data(), buffer.size(), size);
}

// Reads every record of the folder, one at a time, into titles. 0, or
// 0xFFFE when an entry cannot be read as a file or the server stops.
std::uint32_t countFolder(ServerContext& context, const std::string& databasePath, SoftwareListBuilder& titles) {
  std::vector<std::string> names;
  if (const platform::FileStatus listed = platform::listFolderNames(databasePath, names); !listed.ok()) {
    // A folder that cannot be listed counts as empty.
    reportBuild(context, "_findfirst failed to get database files", databasePath, listed.error);
    return 0;
  }
  const std::string prefix = databasePath.empty() || databasePath.back() == '/' ? databasePath : databasePath + "/";
  // One buffer for every record, a byte longer than the longest allowed so
  // that a longer file shows.
  std::vector<std::uint8_t> buffer(kMaxMachineRecordFileBytes + 1);
  for (const std::string& entryName : names) {
    // A server going down gives up the table rather than keep its stop waiting.
    if (context.state.stopping()) return kResultError;
    // The staging folder of the record writer, and any other hidden name, holds no record.
    if (!isMachineRecordName(entryName)) continue;
    const std::string path = prefix + entryName;
    std::size_t size = 0;
    const platform::FileStatus read = readRecord(path, buffer, size);
    if (!read.ok()) {
      // A subfolder or an unreadable file ends the whole build.
      reportBuild(context, "Unable to open database file", path, read.error != 0 ? read.error : EISDIR);
      return kResultError;
    }
    if (size > kMaxMachineRecordFileBytes) {
      reportBuild(context, "Error reading database file", path, EFBIG);
      continue;
    }
    // The record is read once: its computer name and its software names
    // come from the same bytes.
    const std::span<const std::uint8_t> record(buffer.data(), size);
    std::optional<std::string> computerName;
    const bool named = GetInfoFromRecordBytes(context, path, record, computerName, SYSINFO_COMPUTER_NAME) == 0 &&
                       computerName.has_value();
    // The machine stands in the PCs lists, joined by ";": a name those lists
    // cannot hold gives way to the file's name, and a record with neither
    // is left out.
    std::string machine = named ? *computerName : entryName;
    if (!isListableMachineName(machine)) {
      reportBuild(context, "Invalid system name", path + " " + machine, EINVAL);
      if (!isListableMachineName(entryName)) continue;
      machine = entryName;
    }
    countRecordNames(context, record, path, machine, titles);
  }
  return 0;
}

}  // namespace

void InsertToSoftwareList(SoftwareList& list, const std::string& name, const std::string& machine) {
  const auto place = std::lower_bound(list.begin(), list.end(), name, [](const SwNode& node, const std::string& n) {
    return compareNoCase(node.name, n) < 0;
  });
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
  SoftwareListBuilder titles(std::move(list));
  const std::uint32_t result = countFolder(context, databasePath, titles);
  list = titles.finish();
  return result;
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
  if (list.empty()) {
    // No title yet (no machine record names one and none is stored): there
    // is nothing to store, and the table is an empty one, not a failure.
    written = encodeSoftwareInfo(list);
  } else if (WriteSoftwareInfoDb(context, list, written) != 0) {
    return kResultError;
  }
  return step(list, written) ? 0 : kResultError;
}

}  // namespace quorix::server

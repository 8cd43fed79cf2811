#include "Server/Windows/QuorixServer/machines/system_list_loader.h"

#include <cerrno>
#include <optional>
#include <vector>

#include "Common/wire_codes.h"
#include "Platform/files/folder_list.h"
#include "Platform/files/paths.h"
#include "Server/Windows/QuorixServer/core/fatal_exit.h"
#include "Server/Windows/QuorixServer/machines/machine_database.h"
#include "Server/Windows/QuorixServer/machines/machine_record_fields.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/machines/system_list.h"

namespace quorix::server {

namespace {

constexpr const char* kUploadFunction = "UploadDBToSystemList";

}  // namespace

void UploadDBFileToSystemList(ServerContext& context, const std::string& fileName) {
  std::string path;
  if (!machineRecordPath(context.settings.current().databasePath, fileName, path)) return;
  std::optional<std::string> computerName, ipText;
  if (GetInfoFromBuffer(context, path, computerName, SYSINFO_COMPUTER_NAME) != 0 ||
      GetInfoFromBuffer(context, path, ipText, SYSINFO_IP_ADDRESS) != 0) {
    return;
  }
  if (!computerName || computerName->empty() || !ipText) return;
  // A text that is not a dotted address gives no usable address: the
  // machine waits for discovery or its own announcement instead.
  IpAddress address;
  if (!IpAddress::fromDotted(*ipText, address) || address.isNone()) return;
  if (IsSystemInList(context, *computerName)) return;
  InsertToSystemList(context, *computerName, {address}, SYSTEM_PINGED);
}

void UploadDBToSystemList(ServerContext& context) {
  std::vector<std::string> names;
  const platform::FileStatus listed = platform::listFolderNames(context.settings.current().databasePath, names);
  std::erase_if(names, [](const std::string& name) { return !isMachineRecordName(name); });
  if (!listed.ok() || names.empty()) {
    ReportFailure(context, kUploadFunction, "No files in database", "", kSeverityAbandon, listed.error);
    return;
  }
  // A large folder takes a while to read: an end of the server stops the
  // reading between two records rather than waiting for the last one.
  for (const std::string& name : names) {
    if (context.state.stopping()) return;
    UploadDBFileToSystemList(context, name);
  }
}

}  // namespace quorix::server

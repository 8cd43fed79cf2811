#include "Server/Windows/QuorixServer/machines/machine_names.h"
#include "Server/Windows/QuorixServer/machines/query_request.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "Common/wire_codes.h"
#include "Platform/files/folder_list.h"
#include "Server/Windows/QuorixQuery/quorixquerywrapper.h"
#include "Server/Windows/QuorixServer/core/fatal_exit.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/machines/machine_database.h"
#include "Server/Windows/QuorixServer/requests/tcp_request.h"

namespace quorix::server {
namespace {

constexpr const char* kFunction = "QuorixQueryDatabase";

// server.log: one line per machine the query left out because its record
// could not be read ("<name>: <why>" lines from the query library).
void logSkippedMachines(ServerContext& context, const TcpRequest& request, std::string_view skipped) {
  while (!skipped.empty()) {
    const std::size_t end = skipped.find('\n');
    const std::string_view line = skipped.substr(0, end);
    skipped = end == std::string_view::npos ? std::string_view() : skipped.substr(end + 1);
    const std::size_t colon = line.find(": ");
    if (colon == std::string_view::npos) continue;
    WriteMsgLog(context, EventLog::Server, kFunction,
                "Machine " + escapeLogText(line.substr(0, colon)) + " skipped by the query of " + request.peerText +
                    ": " + escapeLogText(line.substr(colon + 2)) + "\n");
  }
}

}  // namespace

bool ListMachineFolder(const std::string& folder, std::string& machineList, int* error,
                       std::vector<std::string>* refused) {
  std::vector<std::string> names;
  if (const platform::FileStatus listed = platform::listFolderNames(folder, names); !listed.ok()) {
    if (error) *error = listed.error;
    return false;
  }
  std::erase_if(names, [](const std::string& name) { return !isMachineRecordName(name); });
  std::sort(names.begin(), names.end());
  machineList.clear();
  for (const std::string& name : names) {
    if (!isListableMachineName(name)) {
      if (refused) refused->push_back(name);
      continue;
    }
    if (!machineList.empty()) machineList += ';';
    machineList += name;
  }
  return true;
}

bool CutMachineListToFit(std::string& machineList, std::size_t maxBytes) {
  if (machineList.size() <= maxBytes) return false;
  // The separator after the last whole name that fits, or nothing at all.
  const std::size_t cut = machineList.rfind(';', maxBytes);
  machineList.resize(cut == std::string::npos ? 0 : cut);
  return true;
}

int QuorixQueryDatabase(ServerContext& context, const std::vector<std::uint8_t>& queryBuffer,
                        const TcpRequest& request, std::string& result) {
  const std::string folder = context.settings.current().databasePath;
  std::string machineList;
  int error = 0;
  std::vector<std::string> refused;
  if (!ListMachineFolder(folder, machineList, &error, &refused)) {
    ReportFailure(context, kFunction, "No files in database", request.peerText, kSeverityAbandon, error);
    return 1;
  }
  for (const std::string& name : refused) {
    WriteErrorLog(context, quotedFunction(kFunction), "Invalid system name", folder + " " + name, EINVAL);
  }
  // An empty folder fails the query without a log line.
  if (machineList.empty()) return 1;

  const char* matched = QuorixQueryMachineInfo(queryBuffer.data(), static_cast<std::uint32_t>(queryBuffer.size()),
                                               machineList.c_str());
  logSkippedMachines(context, request, QuorixQuerySkippedMachines());
  if (!matched) {
    WriteErrorLog(context, quotedFunction(kFunction), "Error in Query", request.peerText, 0);
    return 1;
  }
  // The library's text stays valid until this thread's next query: copy it now.
  result = matched;
  const std::size_t fullLength = result.size();
  if (CutMachineListToFit(result, kMaxQueryResultBytes)) {
    char line[160];
    std::snprintf(line, sizeof line, "Query result of %zu bytes cut to %zu bytes for client %s\n", fullLength,
                  result.size(), request.peerText.c_str());
    WriteMsgLog(context, EventLog::Server, kFunction, line);
  }
  return 0;
}

}  // namespace quorix::server

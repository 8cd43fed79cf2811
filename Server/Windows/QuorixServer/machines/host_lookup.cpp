#include "Server/Windows/QuorixServer/machines/host_lookup.h"

#include <cerrno>

#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/machines/machine_names.h"
#include "Server/Windows/QuorixServer/requests/tcp_request.h"

namespace quorix::server {

namespace {

platform::LookupStatus hostsByAddress(IpAddress address, std::string& name, std::vector<IpAddress>& addresses) {
  platform::HostEntry entry;
  const platform::LookupStatus status = platform::lookUpHostByAddress(address.hostOrder(), entry);
  if (!status.ok()) return status;
  name = entry.name;
  addresses.clear();
  for (std::uint32_t each : entry.addresses) addresses.push_back(IpAddress::fromHostOrder(each));
  return status;
}

platform::LookupStatus hostsByName(const std::string& name, IpAddress& address) {
  std::uint32_t first = 0;
  const platform::LookupStatus status = platform::resolveFirstIpv4(name, first);
  if (status.ok()) address = IpAddress::fromHostOrder(first);
  return status;
}

}  // namespace

HostLookup hostsDatabaseLookup() { return {hostsByAddress, hostsByName}; }

bool lookUpSystemName(ServerContext& context, IpAddress address, std::string& name, std::vector<IpAddress>* addresses,
                      platform::LookupStatus* status) {
  std::string found;
  std::vector<IpAddress> all;
  const platform::LookupStatus result = context.hosts.byAddress(address, found, all);
  if (status) *status = result;
  if (!result.ok()) return false;
  CutHostName(found);
  if (!isListableMachineName(found)) {
    WriteErrorLog(context, quotedFunction("lookUpSystemName"), "Invalid system name",
                  address.dotted() + " " + found, EINVAL);
    if (status) *status = platform::LookupStatus{platform::LookupCode::Failed, EINVAL};
    return false;
  }
  name = LowerCaseName(found);
  if (addresses) *addresses = std::move(all);
  return true;
}

std::string LowerCaseName(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace quorix::server

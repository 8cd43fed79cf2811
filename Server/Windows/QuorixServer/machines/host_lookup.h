// The name and address look-ups of the system list and the note stores,
// behind one replaceable table in the context: the program uses the hosts
// database through the platform layer; tests put fixed answers in its
// place. Look-ups always use a machine's first IPv4 address.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Platform/network/host_names.h"
#include "Server/Windows/QuorixServer/core/ip_address.h"

namespace quorix::server {

struct ServerContext;

struct HostLookup {
  // The host's name and its addresses, the given address first.
  std::function<platform::LookupStatus(IpAddress address, std::string& name, std::vector<IpAddress>& addresses)>
      byAddress;
  // The first IPv4 address of a name.
  std::function<platform::LookupStatus(const std::string& name, IpAddress& address)> byName;
};

// The hosts database.
HostLookup hostsDatabaseLookup();

// The name of an address as the server lists it: the host name cut at its
// first "." and folded to lower case. False (and the failing status) when
// the address has no name, or a name no list can hold (logged "Invalid
// system name"; the status then holds EINVAL).
bool lookUpSystemName(ServerContext& context, IpAddress address, std::string& name, std::vector<IpAddress>* addresses,
                      platform::LookupStatus* status = nullptr);

// Folds ASCII A-Z to a-z.
std::string LowerCaseName(std::string text);

}  // namespace quorix::server

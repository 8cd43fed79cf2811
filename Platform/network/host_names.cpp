#include "Platform/network/host_names.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include "Platform/network/socket_address.h"

namespace quorix::platform {

namespace {

// Room for the largest hosts entry read.
constexpr std::size_t kScratchCap = 1 << 20;

LookupStatus fromResolver(int code) {
  if (code == EAI_NONAME || code == EAI_NODATA || code == EAI_ADDRFAMILY) return {LookupCode::NotFound, code};
  if (code == EAI_SYSTEM) return {LookupCode::Failed, errno};
  return {LookupCode::Failed, code};
}

}  // namespace

LookupStatus localHostName(std::string& out) {
  char name[HOST_NAME_MAX + 1] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {LookupCode::Failed, errno};
  out = name;
  return {};
}

std::string computerNameOf(std::string_view hostName) {
  const std::string_view label = hostName.substr(0, hostName.find('.'));
  return std::string(label.substr(0, kMaxComputerNameLength));
}

LookupStatus localComputerName(std::string& out) {
  std::string host;
  const LookupStatus status = localHostName(host);
  if (status.ok()) out = computerNameOf(host);
  return status;
}

LookupStatus resolveIpv4Addresses(std::string_view name, std::vector<std::uint32_t>& out) {
  const std::string host(name);
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (host.empty()) return {LookupCode::NotFound, EAI_NONAME};
  if (int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &list); rc != 0) return fromResolver(rc);
  std::vector<std::uint32_t> addresses;
  for (addrinfo* entry = list; entry; entry = entry->ai_next) {
    if (entry->ai_family != AF_INET || !entry->ai_addr) continue;
    const std::uint32_t address = fromSockaddr(*reinterpret_cast<const sockaddr_in*>(entry->ai_addr)).address;
    if (std::find(addresses.begin(), addresses.end(), address) == addresses.end()) addresses.push_back(address);
  }
  ::freeaddrinfo(list);
  if (addresses.empty()) return {LookupCode::NotFound, EAI_NODATA};
  out = std::move(addresses);
  return {};
}

LookupStatus resolveFirstIpv4(std::string_view name, std::uint32_t& out) {
  std::vector<std::uint32_t> addresses;
  LookupStatus status = resolveIpv4Addresses(name, addresses);
  if (status.ok()) out = addresses.front();
  return status;
}

LookupStatus lookUpHostByAddress(std::uint32_t address, HostEntry& out) {
  const sockaddr_in socketAddress = toSockaddr({address, 0});
  char name[NI_MAXHOST] = {};
  const int rc = ::getnameinfo(reinterpret_cast<const sockaddr*>(&socketAddress), sizeof socketAddress, name,
                               sizeof name, nullptr, 0, NI_NAMEREQD);
  if (rc != 0) return fromResolver(rc);
  HostEntry entry;
  entry.name = name;
  if (!resolveIpv4Addresses(entry.name, entry.addresses).ok()) entry.addresses.clear();
  // The address that was looked up leads the list, as a reverse look-up gives it.
  entry.addresses.erase(std::remove(entry.addresses.begin(), entry.addresses.end(), address),
                        entry.addresses.end());
  entry.addresses.insert(entry.addresses.begin(), address);
  out = std::move(entry);
  return {};
}

std::vector<HostsDatabaseEntry> listHostsDatabase() {
  std::vector<HostsDatabaseEntry> out;
  ::sethostent(0);
  hostent entry{};
  hostent* result = nullptr;
  std::vector<char> scratch(8192);
  int error = 0;
  for (;;) {
    const int status = ::gethostent_r(&entry, scratch.data(), scratch.size(), &result, &error);
    // An entry too large for the scratch space is read again with more room
    // (up to a sane cap); any other failure ends the list.
    if (status == ERANGE && scratch.size() < kScratchCap) {
      scratch.resize(scratch.size() * 2);
      continue;
    }
    if (status != 0 || !result) break;
    if (result->h_addrtype != AF_INET || result->h_length != 4 || !result->h_name) continue;
    for (char** each = result->h_addr_list; each && *each; ++each) {
      in_addr address{};
      std::memcpy(&address, *each, sizeof address);
      out.push_back({ntohl(address.s_addr), result->h_name});
    }
  }
  ::endhostent();
  return out;
}

}  // namespace quorix::platform

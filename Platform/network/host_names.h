// Host names and their IPv4 addresses through the hosts database
// (gethostname, getaddrinfo, getnameinfo, gethostent_r). Look-ups between names and
// addresses always use a machine's first IPv4 address.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/network/socket.h"

namespace quorix::platform {

enum class LookupCode { Ok, NotFound, Failed };

struct LookupStatus {
  LookupCode code = LookupCode::Ok;
  int error = 0;  // errno for system failures, else the resolver's EAI_* code
  bool ok() const { return code == LookupCode::Ok; }
};

// This machine's host name as gethostname gives it.
LookupStatus localHostName(std::string& out);

// The longest computer name: a machine's name as the programs send it in
// notes and keep it in lists.
inline constexpr std::size_t kMaxComputerNameLength = 15;

// A host name as a computer name: up to its first "." (a fully qualified
// name keeps its first label, as the server's list of systems keeps it) and
// at most kMaxComputerNameLength characters.
std::string computerNameOf(std::string_view hostName);

// This machine's computer name: computerNameOf its host name.
LookupStatus localComputerName(std::string& out);

// Every IPv4 address of name, in the resolver's order, without duplicates.
LookupStatus resolveIpv4Addresses(std::string_view name, std::vector<std::uint32_t>& out);
// The first of them.
LookupStatus resolveFirstIpv4(std::string_view name, std::uint32_t& out);

// What a reverse look-up of an address gives: the host's name and the
// host's addresses (the address itself when the name does not resolve back).
struct HostEntry {
  std::string name;
  std::vector<std::uint32_t> addresses;
};
LookupStatus lookUpHostByAddress(std::uint32_t address, HostEntry& out);

// One IPv4 address of the hosts database with its entry's first name.
struct HostsDatabaseEntry {
  std::uint32_t address = 0;
  std::string name;
};
// Every IPv4 address of the hosts database (/etc/hosts and whatever else
// the name service switch lists), in its order. The C library keeps one
// cursor for the whole process, so only one thread may enumerate at a time.
// An entry that cannot be read ends the list.
std::vector<HostsDatabaseEntry> listHostsDatabase();

}  // namespace quorix::platform

// The server's list of the PCs it knows: every machine that discovery found,
// every client that announced itself and every machine that has a record
// file. Each entry holds the machine's lower-case name, its IPv4 addresses
// (the first is the one the server uses), its state, the workgroup under
// which discovery last listed it and the comment discovery found.
//
// Invariants:
//   - entries are sorted by name; names are unique and stored lower-case, so
//     comparing them is comparing without regard to case;
//   - the list changes only under its writer lock, and every reader takes
//     the reader lock and copies what it needs out, so no reader ever holds
//     on to an entry that a rename removes;
//   - unknown names and addresses never create entries; only insert() does;
//   - every name is one that lists and logs can hold (isListableMachineName):
//     a name with ";", ",", a control character or a path separator is
//     refused wherever it comes from, so it never splits a list it joins;
//   - a machine is CLIENT_ALIVE from its client's announcement or answer
//     until a discovery walk finds that its client has not answered the
//     polls of the walk before: a walk does not take a running client for
//     gone in the moment between its ping and the client's answer.
//
// The list lives in memory only, in the server's context: empty at start,
// filled by discovery, announcements and the database folder.
#pragma once

#include <cstdint>
#include <shared_mutex>
#include <string>
#include <vector>

#include "Server/Windows/QuorixServer/core/ip_address.h"

namespace quorix::server {

struct ServerContext;

struct SystemNode {
  std::string sysname;              // lower-case
  std::vector<IpAddress> addresses; // the first is the one the server uses
  std::uint16_t state = 0;          // CLIENT_ALIVE, SYSTEM_DOWN or SYSTEM_PINGED
  std::string domainname;
  std::string comment;
  // A discovery walk asked its client for its status and the client has
  // not answered since.
  bool clientAsked = false;
};

class SystemList {
 public:
  // Adds a machine, or updates the machine of that name (state, addresses,
  // domain; its name and comment stay). False, and nothing changes, for a
  // name that is not listable.
  bool insert(const std::string& name, const std::vector<IpAddress>& addresses, std::uint16_t state,
              const std::string& domain, const std::string& comment);
  // As insert, for a machine that a discovery walk found and is about to
  // poll: pingState is what its ping gave. A machine whose client has
  // answered since the last walk asked it stays CLIENT_ALIVE (its PC is up
  // and its client runs, whatever the ping says); any other takes the ping's
  // state. Either way its client now counts as asked.
  bool insertFound(const std::string& name, const std::vector<IpAddress>& addresses, std::uint16_t pingState,
                   const std::string& domain, const std::string& comment);
  // Sets the state of the machine whose first address this is; false when none is.
  bool modifyState(IpAddress address, std::uint16_t state);
  // As modifyState, and moves the machine under hostName when its name
  // differs (the entry of the old name goes; an entry of the new name, when
  // there is one, takes the old entry's addresses, state and domain). A
  // host name that is not listable moves nothing.
  bool modifyInfo(IpAddress address, std::uint16_t state, const std::string& hostName);
  // The name of the machine whose first address this is.
  bool findByAddress(IpAddress address, std::string& name) const;
  // The first address of the machine of that name (any case); none when unlisted.
  IpAddress firstAddressOf(const std::string& name) const;
  // Replaces the first address of the machine of that name; false when unlisted.
  bool replaceFirstAddress(const std::string& name, IpAddress address);
  bool contains(const std::string& name) const;
  // A copy of every entry, in list order.
  std::vector<SystemNode> snapshot() const;
  // Every name in list order, each followed by ";".
  std::string namesText() const;
  std::size_t size() const;
  void clear();

 private:
  // Index of the first entry whose name is not less than lowerName.
  std::size_t lowerBound(const std::string& lowerName) const;
  // The entry of the name, added or updated.
  SystemNode& insertLocked(const std::string& lowerName, const std::vector<IpAddress>& addresses,
                           std::uint16_t state, const std::string& domain, const std::string& comment);
  int indexOfAddressLocked(IpAddress address) const;

  mutable std::shared_mutex mutex_;
  std::vector<SystemNode> nodes_;
};

// The operations the rest of the server calls, on the context's list. Each
// logs its failures to error.log as the list's functions always have; a
// name refused as not listable is logged "Invalid system name".
void InsertToSystemList(ServerContext& context, const std::string& name, const std::vector<IpAddress>& addresses,
                        std::uint16_t state, const std::string& domain = "", const std::string& comment = "");
// A machine a discovery walk found, with its ping's state (SystemList::insertFound).
void ListFoundSystem(ServerContext& context, const std::string& name, const std::vector<IpAddress>& addresses,
                     std::uint16_t pingState, const std::string& domain, const std::string& comment);
void ModifySystemState(ServerContext& context, IpAddress address, std::uint16_t state);
// A running client answered from the address (its STATUS_POLL answer):
// CLIENT_ALIVE. A client not listed yet (it answered a poll that went to
// every PC, or before discovery came to its PC) is listed under its host
// name, as its own announcement would list it.
void MarkClientRunning(ServerContext& context, IpAddress address);
// Looks the address's host name up again and renames the machine when it
// changed; a machine not listed yet is listed under that name.
void ModifySystemInfo(ServerContext& context, IpAddress address, std::uint16_t state);
bool FindSystemByAddr(ServerContext& context, IpAddress address, std::string& name);
// The first address of a listed machine; while the first discovery pass
// runs, an unlisted name is resolved instead. None when neither gives one.
IpAddress FindSystemByName(ServerContext& context, const std::string& name);
// Replaces the listed machine's first address by the one its name resolves to now.
void RefreshSystemAddress(ServerContext& context, const std::string& name);
bool IsSystemInList(ServerContext& context, const std::string& name);
// SYSTEM_INFO to every listed machine, 50 ms apart.
void PollAllSystems(ServerContext& context);
// The text of the GET_SYS_LIST reply.
bool GetSystemList(ServerContext& context, std::string& text);

}  // namespace quorix::server

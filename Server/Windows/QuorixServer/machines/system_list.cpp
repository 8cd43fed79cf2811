#include "Server/Windows/QuorixServer/machines/machine_names.h"
#include "Server/Windows/QuorixServer/machines/system_list.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>

#include "Common/wire_codes.h"
#include "Server/Windows/QuorixServer/core/broadcast.h"
#include "Server/Windows/QuorixServer/core/fatal_exit.h"
#include "Server/Windows/QuorixServer/machines/host_lookup.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/server_context.h"

namespace quorix::server {

std::size_t SystemList::lowerBound(const std::string& lowerName) const {
  const auto at = std::lower_bound(nodes_.begin(), nodes_.end(), lowerName,
                                   [](const SystemNode& node, const std::string& name) { return node.sysname < name; });
  return static_cast<std::size_t>(at - nodes_.begin());
}

SystemNode& SystemList::insertLocked(const std::string& lowerName, const std::vector<IpAddress>& addresses,
                                     std::uint16_t state, const std::string& domain, const std::string& comment) {
  const std::size_t at = lowerBound(lowerName);
  if (at < nodes_.size() && nodes_[at].sysname == lowerName) {
    SystemNode& node = nodes_[at];
    node.state = state;
    node.addresses = addresses;
    node.domainname = domain;
    if (state == CLIENT_ALIVE) node.clientAsked = false;
    return node;
  }
  return *nodes_.insert(nodes_.begin() + static_cast<std::ptrdiff_t>(at),
                        SystemNode{lowerName, addresses, state, domain, comment});
}

int SystemList::indexOfAddressLocked(IpAddress address) const {
  for (std::size_t i = 0; i < nodes_.size(); ++i) {
    if (!nodes_[i].addresses.empty() && nodes_[i].addresses.front() == address) return static_cast<int>(i);
  }
  return -1;
}

bool SystemList::insert(const std::string& name, const std::vector<IpAddress>& addresses, std::uint16_t state,
                        const std::string& domain, const std::string& comment) {
  if (!isListableMachineName(name)) return false;
  const std::string lowerName = LowerCaseName(name);
  std::unique_lock<std::shared_mutex> lock(mutex_);
  insertLocked(lowerName, addresses, state, domain, comment);
  return true;
}

bool SystemList::insertFound(const std::string& name, const std::vector<IpAddress>& addresses,
                             std::uint16_t pingState, const std::string& domain, const std::string& comment) {
  if (!isListableMachineName(name)) return false;
  const std::string lowerName = LowerCaseName(name);
  std::unique_lock<std::shared_mutex> lock(mutex_);
  const std::size_t at = lowerBound(lowerName);
  const bool clientAnswered = at < nodes_.size() && nodes_[at].sysname == lowerName &&
                              nodes_[at].state == CLIENT_ALIVE && !nodes_[at].clientAsked;
  const std::uint16_t state = clientAnswered ? static_cast<std::uint16_t>(CLIENT_ALIVE) : pingState;
  SystemNode& node = insertLocked(lowerName, addresses, state, domain, comment);
  node.clientAsked = true;
  return true;
}

bool SystemList::modifyState(IpAddress address, std::uint16_t state) {
  std::unique_lock<std::shared_mutex> lock(mutex_);
  const int at = indexOfAddressLocked(address);
  if (at < 0) return false;
  SystemNode& node = nodes_[static_cast<std::size_t>(at)];
  node.state = state;
  if (state == CLIENT_ALIVE) node.clientAsked = false;
  return true;
}

bool SystemList::modifyInfo(IpAddress address, std::uint16_t state, const std::string& hostName) {
  const std::string lowerName = LowerCaseName(hostName);
  std::unique_lock<std::shared_mutex> lock(mutex_);
  const int at = indexOfAddressLocked(address);
  if (at < 0) return false;
  SystemNode& node = nodes_[static_cast<std::size_t>(at)];
  node.state = state;
  if (state == CLIENT_ALIVE) node.clientAsked = false;
  if (node.sysname != lowerName && isListableMachineName(lowerName)) {
    SystemNode old = std::move(node);
    nodes_.erase(nodes_.begin() + at);
    insertLocked(lowerName, old.addresses, old.state, old.domainname, old.comment).clientAsked = old.clientAsked;
  }
  return true;
}

bool SystemList::findByAddress(IpAddress address, std::string& name) const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  const int at = indexOfAddressLocked(address);
  if (at < 0) return false;
  name = nodes_[static_cast<std::size_t>(at)].sysname;
  return true;
}

IpAddress SystemList::firstAddressOf(const std::string& name) const {
  const std::string lowerName = LowerCaseName(name);
  std::shared_lock<std::shared_mutex> lock(mutex_);
  const std::size_t at = lowerBound(lowerName);
  if (at == nodes_.size() || nodes_[at].sysname != lowerName || nodes_[at].addresses.empty()) return {};
  return nodes_[at].addresses.front();
}

bool SystemList::replaceFirstAddress(const std::string& name, IpAddress address) {
  const std::string lowerName = LowerCaseName(name);
  std::unique_lock<std::shared_mutex> lock(mutex_);
  const std::size_t at = lowerBound(lowerName);
  if (at == nodes_.size() || nodes_[at].sysname != lowerName) return false;
  std::vector<IpAddress>& addresses = nodes_[at].addresses;
  if (addresses.empty()) {
    addresses.push_back(address);
  } else {
    addresses.front() = address;
  }
  return true;
}

bool SystemList::contains(const std::string& name) const {
  const std::string lowerName = LowerCaseName(name);
  std::shared_lock<std::shared_mutex> lock(mutex_);
  const std::size_t at = lowerBound(lowerName);
  return at < nodes_.size() && nodes_[at].sysname == lowerName;
}

std::vector<SystemNode> SystemList::snapshot() const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  return nodes_;
}

std::string SystemList::namesText() const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  std::string text;
  for (const SystemNode& node : nodes_) {
    text += node.sysname;
    text += ';';
  }
  return text;
}

std::size_t SystemList::size() const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  return nodes_.size();
}

void SystemList::clear() {
  std::unique_lock<std::shared_mutex> lock(mutex_);
  nodes_.clear();
}

void InsertToSystemList(ServerContext& context, const std::string& name, const std::vector<IpAddress>& addresses,
                        std::uint16_t state, const std::string& domain, const std::string& comment) {
  if (!context.systems.insert(name, addresses, state, domain, comment)) {
    WriteErrorLog(context, quotedFunction("InsertToSystemList"), "Invalid system name", name, EINVAL);
  }
}

void ListFoundSystem(ServerContext& context, const std::string& name, const std::vector<IpAddress>& addresses,
                     std::uint16_t pingState, const std::string& domain, const std::string& comment) {
  if (!context.systems.insertFound(name, addresses, pingState, domain, comment)) {
    WriteErrorLog(context, quotedFunction("InsertToSystemList"), "Invalid system name", name, EINVAL);
  }
}

void ModifySystemState(ServerContext& context, IpAddress address, std::uint16_t state) {
  if (!context.systems.modifyState(address, state)) {
    WriteErrorLog(context, quotedFunction("ModifySystemState"),
                  "*** ModifySystemState failed for (" + address.dotted() + ") ***\n", "", 0);
  }
}

void MarkClientRunning(ServerContext& context, IpAddress address) {
  if (!context.systems.modifyState(address, CLIENT_ALIVE)) ModifySystemInfo(context, address, CLIENT_ALIVE);
}

void ModifySystemInfo(ServerContext& context, IpAddress address, std::uint16_t state) {
  std::string hostName;
  std::vector<IpAddress> addresses;
  platform::LookupStatus status;
  if (!lookUpSystemName(context, address, hostName, &addresses, &status)) {
    ReportFailure(context, "ModifySystemInfo", "Unable to get host-entry for the system", address.dotted(),
                  kSeverityAbandon, status.error);
    return;
  }
  if (!context.systems.modifyInfo(address, state, hostName)) {
    InsertToSystemList(context, hostName, addresses, state);
  }
}

bool FindSystemByAddr(ServerContext& context, IpAddress address, std::string& name) {
  return context.systems.findByAddress(address, name);
}

IpAddress FindSystemByName(ServerContext& context, const std::string& name) {
  const IpAddress listed = context.systems.firstAddressOf(name);
  if (!listed.isNone() || context.state.firstDiscoveryPassEnded()) return listed;
  IpAddress resolved;
  if (!context.hosts.byName(name, resolved).ok()) return {};
  return resolved;
}

void RefreshSystemAddress(ServerContext& context, const std::string& name) {
  if (!context.systems.contains(name)) return;
  IpAddress resolved;
  if (!context.hosts.byName(name, resolved).ok()) return;
  context.systems.replaceFirstAddress(name, resolved);
}

bool IsSystemInList(ServerContext& context, const std::string& name) { return context.systems.contains(name); }

void PollAllSystems(ServerContext& context) {
  for (const SystemNode& node : context.systems.snapshot()) {
    if (node.addresses.empty()) continue;
    SendBroadcastMessage(context, SYSTEM_INFO, context.endpoints.clientUdpPort, node.addresses.front().hostOrder());
    if (!context.state.sleepUnlessStopping(std::chrono::milliseconds(50))) return;
  }
}

bool GetSystemList(ServerContext& context, std::string& text) {
  text = context.systems.namesText();
  return true;
}

}  // namespace quorix::server

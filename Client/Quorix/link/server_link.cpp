#include "Client/Quorix/link/server_link.h"

#include <arpa/inet.h>

#include "Common/wire_codes.h"
#include "Platform/processes/named_mutex.h"
#include "Platform/network/socket.h"

namespace quorix::client {
namespace {

std::atomic<ServerLink*> gLink{nullptr};

std::recursive_mutex& statusAccess() {
  // Looked up once: the link is asked for its state at every poll answer.
  static std::recursive_mutex& access = platform::namedMutex("StatusAccess");
  return access;
}

}  // namespace

std::string connectedTooltip(std::uint32_t serverAddress) {
  return "Quorix : Connected to " + platform::formatDotted(serverAddress);
}

void setCurrentServerLink(ServerLink* link) { gLink.store(link); }

ServerLink* currentServerLink() { return gLink.load(); }

std::uint32_t ServerAddress() {
  ServerLink* link = gLink.load();
  return link != nullptr ? htonl(link->serverAddress()) : 0;
}

void ServerLink::setServerAddress(std::uint32_t address) {
  std::uint32_t previous = 0;
  {
    std::lock_guard lock(serverMutex_);
    previous = serverAddress_.exchange(address);
    // Taken back: no longer the one that went.
    if (address != 0 && formerServer_.load() == address) formerServer_.store(0);
  }
  serverTaken_.notify_all();
  if (previous != 0 && previous != address) setAdminLoginHash("");
}

bool ServerLink::isServer(std::uint32_t address) const { return address != 0 && address == serverAddress(); }

bool ServerLink::isOrBecomesServer(std::uint32_t address, std::chrono::milliseconds wait,
                                   const std::function<bool()>& givenUp) const {
  std::unique_lock lock(serverMutex_);
  const auto settled = [&] {
    return isServer(address) || (serverAddress_.load() != 0 && connected()) || (givenUp && givenUp());
  };
  // Counted only while it really waits: from the first look, under the
  // lock, until the wait is over.
  if (!settled() && wait > std::chrono::milliseconds::zero()) {
    ++serverWaits_;
    serverTaken_.wait_for(lock, wait, settled);
    --serverWaits_;
  }
  return isServer(address);
}

void ServerLink::wakeServerWaits() const {
  {
    // Taken so that a wait between its look and its sleep sees the wake-up.
    std::lock_guard lock(serverMutex_);
  }
  serverTaken_.notify_all();
}

int ServerLink::requestsWaitingForTheServer() const {
  std::lock_guard lock(serverMutex_);
  return serverWaits_;
}

void ServerLink::serverAnswered(std::uint32_t address) { answeredAddress_.store(address); }

bool ServerLink::hasServerAnswered() const {
  const std::uint32_t answered = answeredAddress_.load();
  return answered != 0 && answered == serverAddress();
}

bool ServerLink::connected() const {
  std::lock_guard lock(statusAccess());
  return connected_;
}

bool ServerLink::isConnectedServer(std::uint32_t address) const {
  return address != 0 && address == serverAddress() && connected();
}

int ServerLink::trayIconLocked() const {
  if (!connected_) return kIconDetecting;
  return synchronised_.load() ? kIconSynchronised : kIconConnected;
}

std::string ServerLink::trayTooltipLocked() const {
  return connected_ ? connectedTooltip(serverAddress()) : std::string(kDetectingTip);
}

int ServerLink::trayIcon() const {
  std::lock_guard lock(statusAccess());
  return trayIconLocked();
}

std::string ServerLink::trayTooltip() const {
  std::lock_guard lock(statusAccess());
  return trayTooltipLocked();
}

void ServerLink::showConnectedLocked() {
  connected_ = true;
  ui_.showTrayState(trayIconLocked(), trayTooltipLocked());
}

void ServerLink::serverFound() {
  {
    std::lock_guard lock(statusAccess());
    showConnectedLocked();
  }
  ui_.setTimer(IDT_SERVER_WATCHDOG, kServerWatchdogMs);
  ui_.setTimer(IDT_TIME_SYNC_WATCHDOG, kTimeSyncWatchdogMs);
  std::lock_guard lock(statusAccess());
  timeSyncWatchdogRunning_ = true;
}

void ServerLink::serverStateUpdate(std::uint16_t code) {
  std::lock_guard lock(statusAccess());
  switch (code) {
    case SERVER_REPLY:
      ui_.killTimer(IDT_DISCOVERY_RETRY);
      ui_.setTimer(IDT_SERVER_WATCHDOG, kServerWatchdogMs);
      showConnectedLocked();
      break;
    case SERVERUP:
      ui_.killTimer(IDT_SERVER_WATCHDOG);
      ui_.setTimer(IDT_SERVER_WATCHDOG, kServerWatchdogMs);
      showConnectedLocked();
      ui_.serverAnnounced();
      break;
    case SERVERDOWN:
      if (connected_ && serverAddress() != 0) formerServer_.store(serverAddress());
      answeredAddress_.store(0);
      connected_ = false;
      ui_.showTrayState(kIconDetecting, kDetectingTip);
      ui_.setTimer(IDT_DISCOVERY_RETRY, kDiscoveryRetryMs);
      break;
    case SYS_TIME: ui_.showTrayState(trayIconLocked(), trayTooltipLocked()); break;
    default: break;
  }
}

void ServerLink::timeApplied(bool restartWatchdog) {
  synchronised_.store(true);
  if (!restartWatchdog) return;
  std::lock_guard lock(statusAccess());
  if (timeSyncWatchdogRunning_) ui_.killTimer(IDT_TIME_SYNC_WATCHDOG);
  ui_.setTimer(IDT_TIME_SYNC_WATCHDOG, kTimeSyncWatchdogMs);
  timeSyncWatchdogRunning_ = true;
}

void ServerLink::serverWatchdogExpired() {
  {
    std::lock_guard lock(statusAccess());
    if (connected_ && serverAddress() != 0) formerServer_.store(serverAddress());
    answeredAddress_.store(0);
    connected_ = false;
    ui_.showTrayState(kIconDetecting, kDetectingTip);
  }
  setAdminLoginHash("");
}

void ServerLink::timeSyncWatchdogExpired() {
  std::lock_guard lock(statusAccess());
  synchronised_.store(false);
  ui_.showTrayState(trayIconLocked(), trayTooltipLocked());
}

std::string ServerLink::adminLoginHash() const {
  std::lock_guard lock(loginMutex_);
  return adminLoginHash_;
}

void ServerLink::setAdminLoginHash(const std::string& hash) {
  std::lock_guard lock(loginMutex_);
  adminLoginHash_ = hash;
}

}  // namespace quorix::client

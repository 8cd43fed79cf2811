// The client's side of its connection to the server: whether a server is
// known and alive (connected), whether the clock follows it (synchronised),
// the server's address, and what the tray shows for that.
//
// States, as the tray shows them:
//   Searching  from start until the first SERVER_REPLY, SERVERUP or SYS_TIME
//   Connected  after the search; on SERVER_REPLY or SERVERUP from the server
//   Detecting  once the server is found gone: its SERVERDOWN and then no
//              connection at its address when it is asked directly
//              (broadcasts resume every 10 s), or the 25-second watchdog
//              expired (no broadcasts); the next SERVERUP or reply
//              reconnects, from whichever machine sends it (server_trust.h)
// The server given up last is remembered (formerServer) until it is taken
// back: its SERVERUP or reply is taken even while another is connected.
// Synchronised is separate: set by an applied time broadcast, cleared by the
// time-sync watchdog 150 s after the last one.
//
// Every change of the connected state and of the tray happens under the
// in-process mutex "StatusAccess", from the discovery thread and from the UI
// thread's timer handlers alike. The UI is reached only through LinkUi, whose
// implementation hands each call to the UI thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "Client/Quorix/vocabulary/frame_timers.h"

namespace quorix::client {

inline constexpr int kIconConnected = 130;
inline constexpr int kIconDetecting = 151;
inline constexpr int kIconSynchronised = 320;
inline constexpr const char* kDetectingTip = "Quorix : Detecting server...";

// What the link needs of the main frame: its timers and its tray icon.
class LinkUi : public FrameTimers {
 public:
  virtual void showTrayState(int iconId, const std::string& tooltip) = 0;
  // The server announced itself (its SERVERUP); called on the thread that
  // read it.
  virtual void serverAnnounced() {}
};

// "Quorix : Connected to a.b.c.d" for a host-order address.
std::string connectedTooltip(std::uint32_t serverAddress);

class ServerLink {
 public:
  explicit ServerLink(LinkUi& ui) : ui_(ui) {}

  // The server's IPv4 address in host order; 0 while none is known, and a
  // connection to 0 fails.
  std::uint32_t serverAddress() const { return serverAddress_.load(); }
  // Takes address as the server's. A change from one known server to another
  // ends the administrator login: it belongs to the server it was given to.
  void setServerAddress(std::uint32_t address);
  bool connected() const;
  // True when a server is connected and address (host order) is its own.
  bool isConnectedServer(std::uint32_t address) const;
  // True when address is the server's, connected or not.
  bool isServer(std::uint32_t address) const;
  // Whether address is the server's, waiting up to `wait` for it to become
  // so while no server is connected (the search, or after a server went:
  // the answer that makes address the server may still be on its way). The
  // wait ends early, with the answer as it stands, once givenUp (when
  // given) says so; wakeServerWaits has every wait look at it again.
  bool isOrBecomesServer(std::uint32_t address, std::chrono::milliseconds wait,
                         const std::function<bool()>& givenUp = {}) const;
  void wakeServerWaits() const;
  // How many requests are waiting in isOrBecomesServer now for their sender
  // to become the server.
  int requestsWaitingForTheServer() const;

  // The server given up last (its SERVERDOWN believed, or its watchdog
  // expired), until it is the server again; 0 when none.
  std::uint32_t formerServer() const { return formerServer_.load(); }

  // The server answered a request of the client's own at its address
  // (server_check.h); forgotten when the server changes or is given up.
  void serverAnswered(std::uint32_t address);
  bool hasServerAnswered() const;
  bool synchronised() const { return synchronised_.load(); }

  // The search found a server: connected, tray and both watchdogs.
  void serverFound();
  // A state datagram in the serving loop (SERVER_REPLY, SERVERUP,
  // SYS_TIME; other codes change nothing), or SERVERDOWN once the server
  // is found gone.
  void serverStateUpdate(std::uint16_t code);
  // A time broadcast was applied; restartWatchdog in the serving loop only.
  void timeApplied(bool restartWatchdog);

  // Timer handlers on the UI thread.
  void serverWatchdogExpired();
  void timeSyncWatchdogExpired();
  // The current tray picture and tip.
  int trayIcon() const;
  std::string trayTooltip() const;

  // The administrator login of the current server connection (a crypt hash);
  // emptied when the server watchdog expires.
  std::string adminLoginHash() const;
  void setAdminLoginHash(const std::string& hash);

 private:
  void showConnectedLocked();
  int trayIconLocked() const;
  std::string trayTooltipLocked() const;

  LinkUi& ui_;
  std::atomic<std::uint32_t> serverAddress_{0};
  std::atomic<std::uint32_t> answeredAddress_{0};
  std::atomic<std::uint32_t> formerServer_{0};
  mutable std::mutex serverMutex_;  // for the waits on a server being taken
  mutable std::condition_variable serverTaken_;
  mutable int serverWaits_ = 0;  // under serverMutex_
  bool connected_ = false;  // under StatusAccess
  std::atomic<bool> synchronised_{false};
  bool timeSyncWatchdogRunning_ = false;
  mutable std::mutex loginMutex_;
  std::string adminLoginHash_;
};

// The process's one link, for code that has no other way to reach it (the
// server address below, the administrator login).
void setCurrentServerLink(ServerLink* link);
// The link set last; null when none is.
ServerLink* currentServerLink();
// The server address in network byte order; 0 when none is known.
std::uint32_t ServerAddress();

}  // namespace quorix::client

// The server's life cycle without its window: the start-up sequence, the
// Exit sequence and, for tests and benchmarks that run a server inside their
// own process, a stop that ends every thread it started. Everything it
// starts works on the context it is given.
//
// Start-up order:
//   1-3  probe for another server (SRV_FINDSERVER x6, 500 ms wait)
//   4    defaults, qxserver.conf (template when missing), preferences,
//        a move of the server's folder cut short finished or undone,
//        folders, merge of an early error.log
//   5    query library
//   6    password and alert files when missing
//   7    UDP request server;  8  ServerReady
//   then the TCP request server listens, before CLIENT_STATUS is broadcast,
//   so that the clients' answers find it
//   9    CLIENT_STATUS broadcast
//   10   tray "Discovering Network...", network discovery
//   11   timers;  12  TCP accept thread
//   13   time broadcast when time sync is on
//   14   poll of the listed systems;  15  a settling pause
//   16   alert thread;  17  server.log "Server is UP - "
//   18   tray "QuorixServer: Ready";  19  SERVERUP broadcast
#pragma once

#include <chrono>
#include <memory>
#include <thread>

#include "Server/Windows/QuorixServer/core/duplicate_probe.h"
#include "Server/Windows/QuorixServer/core/server_timers.h"

namespace quorix::server {

struct ServerContext;

// Options of the core. The program uses the defaults; tests and benchmarks
// skip the waits (and move the context's endpoints to loopback). Not
// command-line options.
struct ServerOptions {
  bool probeForOtherServer = true;
  ProbeTimings probe;
  std::chrono::milliseconds settleDelay{1000};  // step 15
  TimerPeriods timers;
  bool startAlertThread = true;
};

enum class StartOutcome {
  Ready,               // serving; the Exit sequence or stop() ends it
  OtherServerRunning,  // another server answered the probe; nothing was started
  QueryLibraryFailed,  // the query library could not keep the database folder
  Stopped,             // stop() was called during the start-up
};

class ServerCore {
 public:
  // The context must outlive the core.
  ServerCore(ServerContext& context, const ServerOptions& options);
  ~ServerCore();
  ServerCore(const ServerCore&) = delete;
  ServerCore& operator=(const ServerCore&) = delete;

  // Runs the start-up; returns once the server is ready (or why it is not),
  // and marks the end of the start-up either way.
  StartOutcome StartServer();

  // The Exit sequence without its confirmation: AnnounceExit(), then stop().
  void RunExitSequence();

  // The Exit sequence's announcement: server.log "Server is DOWN - ", the
  // tray icon removed, the instance lock dropped, SERVERDOWN broadcast, the
  // query library cleaned up; then every thread is told to stop (their
  // waits end), without waiting for any of them. Returns at once.
  void AnnounceExit();

  // Ends every thread the core started and closes every socket. Safe to call
  // from another thread while StartServer runs, and more than once.
  void stop();

  std::uint16_t tcpPort() const;
  std::uint16_t udpPort() const;

 private:
  struct Threads;
  StartOutcome startUp();
  StartOutcome startServices();
  void AlertSoftwareViolations(std::stop_token stop);

  ServerContext& context_;
  ServerOptions options_;
  std::unique_ptr<Threads> threads_;
};

}  // namespace quorix::server

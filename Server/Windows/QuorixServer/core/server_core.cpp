#include "Server/Windows/QuorixServer/core/server_core.h"

#include <mutex>

#include "Common/administrator_account.h"
#include "Common/wire_codes.h"
#include "Platform/network/host_names.h"
#include "Server/Windows/QuorixQuery/quorixquerywrapper.h"
#include "Server/Windows/QuorixServer/admin/database_path_change.h"
#include "Server/Windows/QuorixServer/config/config_file.h"
#include "Server/Windows/QuorixServer/config/data_folders.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/config/server_settings.h"
#include "Server/Windows/QuorixServer/core/broadcast.h"
#include "Server/Windows/QuorixServer/core/fatal_exit.h"
#include "Server/Windows/QuorixServer/core/message_boxes.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/core/server_threads.h"
#include "Server/Windows/QuorixServer/core/tray_icon.h"
#include "Server/Windows/QuorixServer/licences/alert_mail.h"
#include "Server/Windows/QuorixServer/licences/alert_note.h"
#include "Server/Windows/QuorixServer/licences/alert_settings.h"
#include "Server/Windows/QuorixServer/licences/password_file.h"
#include "Server/Windows/QuorixServer/licences/violation_check.h"
#include "Server/Windows/QuorixServer/machines/network_discovery.h"
#include "Server/Windows/QuorixServer/machines/system_list.h"
#include "Server/Windows/QuorixServer/requests/tcp_request_server.h"
#include "Server/Windows/QuorixServer/requests/udp_request_server.h"
#include "Server/Windows/QuorixServer/requests/worker_pool.h"

namespace quorix::server {

// Everything the core starts, in the order it is stopped.
struct ServerCore::Threads {
  explicit Threads(ServerContext& context) : udp(context, datagramPool), tcp(context, pool), timers(context) {}

  std::mutex mutex;
  bool stopped = false;
  WorkerPool pool;
  WorkerPool datagramPool{kDatagramPoolLimits};
  UdpRequestServer udp;
  TcpRequestServer tcp;
  ServerTimers timers;
  std::jthread discovery;
  std::jthread alerts;
};

namespace {

void changeTray(ServerContext& context, int icon, const char* tip) {
  TrayIcon* tray = context.tray;
  if (tray && !tray->ModifyIcon(icon, tip)) {
    WriteErrorLog(context, quotedFunction("StartServer"), "ModifyIcon failed.", "");
  }
}

}  // namespace

ServerCore::ServerCore(ServerContext& context, const ServerOptions& options)
    : context_(context), options_(options), threads_(std::make_unique<Threads>(context)) {}

ServerCore::~ServerCore() { stop(); }

std::uint16_t ServerCore::tcpPort() const { return threads_->tcp.port(); }
std::uint16_t ServerCore::udpPort() const { return threads_->udp.port(); }

StartOutcome ServerCore::StartServer() {
  const StartOutcome outcome = startUp();
  context_.state.markStartUpEnded();
  return outcome;
}

StartOutcome ServerCore::startUp() {
  ServerContext& context = context_;
  if (options_.probeForOtherServer) {
    const ProbeOutcome probe = ProbeForOtherServer(context, options_.probe);
    if (probe.otherServerRunning) {
      const std::string text =
          "Quorix Server is already running at <" + platform::formatDotted(probe.otherServerAddress) + ">";
      ShowMessageBox(context, text, kServerCaption, stopBox());
      WriteErrorLog(context, quotedFunction("StartServer"), text, "", 0);
      return StartOutcome::OtherServerRunning;
    }
  }
  if (context.state.stopping()) return StartOutcome::Stopped;

  InitializeData(context.settings);
  CreateConfigFileIfAbsent(context, 1);
  ReadOptionsFromConfigFile(context);
  // A move of the server's folder that a kill cut short is finished or
  // undone before any folder is made or any file written.
  FinishInterruptedMove(context);
  CreateDataFolders(context);
  InitializeLogFiles(context, 1);

  if (QuorixQueryInitialize(context.settings.current().databasePath.c_str()) == -1) {
    ShowMessageBox(context, "Error in loading QuorixQuery.dll. Insufficient memory", kServerCaption, stopBox());
    return StartOutcome::QueryLibraryFailed;
  }
  // Both creations log their own failures; the start-up goes on regardless.
  if (IsPasswordFilePresent(context) == 0) {
    (void)CreatePasswordFile(context, kAdministratorUserName, kDefaultAdministratorPassword);
  }
  if (IsAlertInfoFilePresent(context) == 0) (void)CreateAlertInfoFile(context);
  return startServices();
}

StartOutcome ServerCore::startServices() {
  ServerContext& context = context_;
  Threads& t = *threads_;
  const ServerEndpoints& endpoints = context.endpoints;
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    if (t.stopped) return StartOutcome::Stopped;
    t.udp.start();
    context.state.markReady();
    // Listening before CLIENT_STATUS goes out: the running clients answer it
    // over TCP at once, and would otherwise be refused.
    t.tcp.open();
  }
  SendBroadcastMessage(context, CLIENT_STATUS, endpoints.clientUdpPort, kBroadcastAddress);

  changeTray(context, kIconStarting, kTipDiscovering);
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    if (t.stopped) return StartOutcome::Stopped;
    // Its first pass ends with loading the database folder into the system list.
    startServerThread(context, t.discovery, "DiscoverNetwork",
                      [&context](std::stop_token stop) { DiscoverNetwork(context, stop); });
    TimerHost& timers = context.timers != nullptr ? *context.timers : static_cast<TimerHost&>(t.timers);
    timers.SetupTimer(options_.timers);
    t.tcp.start();
  }
  if (context.settings.current().timeSyncOption == 1) SendTimeToAllClients(context);
  PollAllSystems(context);
  if (!context.state.sleepUnlessStopping(options_.settleDelay)) return StartOutcome::Stopped;
  if (options_.startAlertThread) {
    std::lock_guard<std::mutex> lock(t.mutex);
    if (t.stopped) return StartOutcome::Stopped;
    startServerThread(context, t.alerts, "AlertSoftwareViolations",
                      [this](std::stop_token stop) { AlertSoftwareViolations(stop); });
  }
  WriteMsgLog(context, EventLog::Server, "StartServer", "Server is UP - ");
  changeTray(context, kIconReady, kTipReady);
  SendBroadcastMessage(context, SERVERUP, endpoints.clientUdpPort, kBroadcastAddress);
  // A client that had given this server up (it went down, or stopped
  // answering) did not answer the CLIENT_STATUS above: it takes the server
  // back on this SERVERUP, and answers when it is asked once more.
  SendBroadcastMessage(context, CLIENT_STATUS, endpoints.clientUdpPort, kBroadcastAddress);
  return StartOutcome::Ready;
}

void ServerCore::AlertSoftwareViolations(std::stop_token stop) {
  ServerContext& context = context_;
  std::string host;
  const platform::LookupStatus named = platform::localHostName(host);
  if (!named.ok()) {
    ReportFailure(context, "AlertSoftwareViolations", "Unable to get hostname", "", kSeverityFatal, named.error);
    return;
  }
  std::uint32_t address = 0;
  const platform::LookupStatus resolved = platform::resolveFirstIpv4(host, address);
  if (!resolved.ok()) {
    ReportFailure(context, "AlertSoftwareviolation", "Error getting host entry for", host, kSeverityFatal,
                  resolved.error);
    return;
  }
  context.serverAddressForNotes.store(address);
  // Every due title is reported by note and by mail.
  const AlertWays ways{[&context](const AlertReport& report) { return AlertByNote(context, report); },
                       [&context](const AlertReport& report) { return AlertByMail(context, report); }};
  while (!stop.stop_requested()) {
    // The check that starts between 10:00 and 10:14 reports every due title
    // again. A failed refresh is logged by the refresh itself.
    (void)CheckSoftwareViolation(context, violationCheckArgument(context.clock->localTime()), ways);
    if (!context.state.sleepUnlessStopping(std::chrono::minutes(15))) return;
  }
}

void ServerCore::RunExitSequence() {
  AnnounceExit();
  stop();
}

void ServerCore::AnnounceExit() {
  ServerContext& context = context_;
  WriteMsgLog(context, EventLog::Server, "WndProc", "Server is DOWN - ");
  if (TrayIcon* tray = context.tray) tray->DeleteTrayIcon();
  releaseInstanceLock(context);
  SendBroadcastMessage(context, SERVERDOWN, context.endpoints.clientUdpPort, kBroadcastAddress);
  QuorixQueryCleanup();
  context.state.beginStopping();
}

void ServerCore::stop() {
  Threads& t = *threads_;
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    if (t.stopped) return;
    t.stopped = true;
  }
  context_.state.beginStopping();
  if (t.discovery.joinable()) t.discovery.request_stop();
  if (t.alerts.joinable()) t.alerts.request_stop();
  t.timers.stop();
  t.udp.stop();
  t.tcp.stop();
  t.pool.stop();
  t.datagramPool.stop();
  t.udp.close();
  if (t.discovery.joinable()) t.discovery.join();
  if (t.alerts.joinable()) t.alerts.join();
  context_.execWalker.join();
  // The forwarding passes and the deliveries too, within the time the
  // program gives its threads: their waits end at once now.
  context_.stopRelayWork();
}

}  // namespace quorix::server

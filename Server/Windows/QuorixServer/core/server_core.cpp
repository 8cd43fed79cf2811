#include "Server/Windows/QuorixServer/core/server_core.h"

#include <mutex>

#include "Common/wire_codes.h"
#include "Platform/host_names.h"
#include "Server/Windows/QuorixServer/core/broadcast.h"
#include "Server/Windows/QuorixServer/config/config_file.h"
#include "Server/Windows/QuorixServer/config/data_folders.h"
#include "Server/Windows/QuorixServer/core/fatal_exit.h"
#include "Server/Windows/QuorixServer/core/message_boxes.h"
#include "Server/Windows/QuorixServer/core/server_features.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/config/server_settings.h"
#include "Server/Windows/QuorixServer/core/server_threads.h"
#include "Server/Windows/QuorixServer/requests/tcp_request_server.h"
#include "Server/Windows/QuorixServer/core/tray_icon.h"
#include "Server/Windows/QuorixServer/requests/udp_request_server.h"
#include "Server/Windows/QuorixServer/licences/violation_check.h"
#include "Server/Windows/QuorixServer/requests/worker_pool.h"

namespace quorix::server {

// Everything the core starts, in the order it is stopped.
struct ServerCore::Threads {
  std::mutex mutex;
  bool stopped = false;
  WorkerPool pool;
  UdpRequestServer udp{pool};
  TcpRequestServer tcp{pool};
  ServerTimers timers;
  std::jthread discovery;
  std::jthread alerts;
};

namespace {

void changeTray(int icon, const char* tip) {
  TrayIcon* tray = trayIcon();
  if (tray && !tray->ModifyIcon(icon, tip)) WriteErrorLog(quotedFunction("StartServer"), "ModifyIcon failed.", "");
}

}  // namespace

ServerCore::ServerCore(const ServerOptions& options) : options_(options), threads_(std::make_unique<Threads>()) {
  serverState().reset();
  setServerEndpoints(options_.endpoints);
}

ServerCore::~ServerCore() { stop(); }

std::uint16_t ServerCore::tcpPort() const { return threads_->tcp.port(); }
std::uint16_t ServerCore::udpPort() const { return threads_->udp.port(); }

StartOutcome ServerCore::StartServer() {
  if (options_.probeForOtherServer) {
    const ProbeOutcome probe = ProbeForOtherServer(options_.probe);
    if (probe.otherServerRunning) {
      const std::string text =
          "Quorix Server is already running at <" + platform::formatDotted(probe.otherServerAddress) + ">";
      ShowMessageBox(text, kServerCaption, stopBox());
      WriteErrorLog(quotedFunction("StartServer"), text, "", 0);
      return StartOutcome::OtherServerRunning;
    }
  }
  if (serverState().stopping()) return StartOutcome::Stopped;

  InitializeData();
  CreateConfigFileIfAbsent(1);
  ReadOptionsFromConfigFile();
  CreateDataFolders();
  InitializeLogFiles(1);

  ServerFeatures& features = serverFeatures();
  if (features.queryInitialize && features.queryInitialize(currentSettings().databasePath) == -1) {
    ShowMessageBox("Error in loading QuorixQuery.dll. Insufficient memory", kServerCaption, stopBox());
    return StartOutcome::QueryLibraryFailed;
  }
  if (features.passwordFileMissing && features.createPasswordFile && features.passwordFileMissing()) {
    features.createPasswordFile();
  }
  if (features.alertInfoFileMissing && features.createAlertInfoFile && features.alertInfoFileMissing()) {
    features.createAlertInfoFile();
  }
  return startServices();
}

StartOutcome ServerCore::startServices() {
  Threads& t = *threads_;
  ServerFeatures& features = serverFeatures();
  const ServerEndpoints& endpoints = serverEndpoints();
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    if (t.stopped) return StartOutcome::Stopped;
    t.udp.start();
    serverState().markReady();
    // Listening before CLIENT_STATUS goes out: the running clients answer it
    // over TCP at once, and would otherwise be refused.
    t.tcp.open();
  }
  SendBroadcastMessage(CLIENT_STATUS, endpoints.clientUdpPort, kBroadcastAddress);

  changeTray(kIconStarting, kTipDiscovering);
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    if (t.stopped) return StartOutcome::Stopped;
    if (features.discoverNetwork) {
      startServerThread(t.discovery, "DiscoverNetwork", features.discoverNetwork);
    } else {
      serverState().markFirstDiscoveryPassEnded();  // nothing to wait for
    }
    t.timers.SetupTimer(options_.timers);
    t.tcp.start();
  }
  if (currentSettings().timeSyncOption == 1) SendTimeToAllClients();
  if (features.pollAllSystems) features.pollAllSystems();
  if (!serverState().sleepUnlessStopping(options_.settleDelay)) return StartOutcome::Stopped;
  if (options_.startAlertThread) {
    std::lock_guard<std::mutex> lock(t.mutex);
    if (t.stopped) return StartOutcome::Stopped;
    startServerThread(t.alerts, "AlertSoftwareViolations", [this](std::stop_token stop) { AlertSoftwareViolations(stop); });
  }
  WriteMsgLog(EventLog::Server, "StartServer", "Server is UP - ");
  changeTray(kIconReady, kTipReady);
  SendBroadcastMessage(SERVERUP, endpoints.clientUdpPort, kBroadcastAddress);
  return StartOutcome::Ready;
}

void ServerCore::AlertSoftwareViolations(std::stop_token stop) {
  std::string host;
  const platform::LookupStatus named = platform::localHostName(host);
  if (!named.ok()) {
    ReportFailure("AlertSoftwareViolations", "Unable to get hostname", "", kSeverityFatal, named.error);
    return;
  }
  std::uint32_t address = 0;
  const platform::LookupStatus resolved = platform::resolveFirstIpv4(host, address);
  if (!resolved.ok()) {
    ReportFailure("AlertSoftwareviolation", "Error getting host entry for", host, kSeverityFatal, resolved.error);
    return;
  }
  setServerAddressForNotes(address);
  const auto& check = serverFeatures().checkSoftwareViolation;
  if (!check) return;
  while (!stop.stop_requested()) {
    // The check that starts between 10:00 and 10:14 reports every due title again.
    check(violationCheckArgument(serverClock().localTime()));
    if (!serverState().sleepUnlessStopping(std::chrono::minutes(15))) return;
  }
}

void ServerCore::RunExitSequence() {
  WriteMsgLog(EventLog::Server, "WndProc", "Server is DOWN - ");
  if (TrayIcon* tray = trayIcon()) tray->DeleteTrayIcon();
  releaseInstanceLock();
  SendBroadcastMessage(SERVERDOWN, serverEndpoints().clientUdpPort, kBroadcastAddress);
  if (serverFeatures().queryCleanup) serverFeatures().queryCleanup();
  stop();
}

void ServerCore::stop() {
  Threads& t = *threads_;
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    if (t.stopped) return;
    t.stopped = true;
  }
  serverState().beginStopping();
  if (t.discovery.joinable()) t.discovery.request_stop();
  if (t.alerts.joinable()) t.alerts.request_stop();
  t.timers.stop();
  t.udp.stop();
  t.tcp.stop();
  t.pool.stop();
  t.udp.close();
  if (t.discovery.joinable()) t.discovery.join();
  if (t.alerts.joinable()) t.alerts.join();
}

}  // namespace quorix::server

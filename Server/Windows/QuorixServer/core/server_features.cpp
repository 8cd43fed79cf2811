#include "Server/Windows/QuorixServer/core/server_features.h"

#include "Common/administrator_account.h"
#include "Server/Windows/QuorixQuery/quorixquerywrapper.h"
#include "Server/Windows/QuorixServer/licences/alert_mail.h"
#include "Server/Windows/QuorixServer/licences/alert_note.h"
#include "Server/Windows/QuorixServer/licences/alert_settings.h"
#include "Server/Windows/QuorixServer/core/fatal_exit.h"
#include "Server/Windows/QuorixServer/licences/login.h"
#include "Server/Windows/QuorixServer/machines/machine_database.h"
#include "Server/Windows/QuorixServer/machines/machine_status.h"
#include "Server/Windows/QuorixServer/machines/network_discovery.h"
#include "Server/Windows/QuorixServer/relay/note_relay.h"
#include "Server/Windows/QuorixServer/licences/password_file.h"
#include "Server/Windows/QuorixServer/machines/query_request.h"
#include "Server/Windows/QuorixServer/licences/software_requests.h"
#include "Server/Windows/QuorixServer/machines/system_list.h"
#include "Server/Windows/QuorixServer/relay/unsent_store.h"
#include "Server/Windows/QuorixServer/licences/violation_check.h"

namespace quorix::server {

ServerFeatures& serverFeatures() {
  static ServerFeatures features;
  return features;
}

void installServerFeatures() {
  // Each later part assigns its functions here, e.g.
  //   serverFeatures().processMessage = ProcessMessage;
  // Until then every slot stays empty and its requests are logged and closed.
  ServerFeatures& f = serverFeatures();
  // The slots carry addresses in host order; the parts behind them take IpAddress.
  const auto ip = [](std::uint32_t hostOrder) { return IpAddress::fromHostOrder(hostOrder); };

  // Note relay and the undelivered-note store.
  f.processMessage = ProcessMessage;
  f.sendUnsentMessages = [ip](std::uint32_t address) { SendUnSentMessage(ip(address)); };

  // System list.
  f.insertToSystemList = [ip](const std::string& name, const std::vector<std::uint32_t>& addresses,
                              std::uint16_t state) {
    std::vector<IpAddress> typed;
    for (std::uint32_t each : addresses) typed.push_back(ip(each));
    InsertToSystemList(name, typed, state);
  };
  f.modifySystemState = [ip](std::uint32_t address, std::uint16_t state) { ModifySystemState(ip(address), state); };
  f.modifySystemInfo = [ip](std::uint32_t address, std::uint16_t state) { ModifySystemInfo(ip(address), state); };
  f.findSystemByAddress = [ip](std::uint32_t address, std::string& name) { return FindSystemByAddr(ip(address), name); };
  f.getSystemList = GetSystemList;
  f.pollAllSystems = PollAllSystems;
  // Network discovery; its first pass ends with loading the database folder.
  f.discoverNetwork = [](std::stop_token stop) { DiscoverNetwork(stop); };

  // Machine database.
  f.write2Database = [ip](std::uint32_t address, const std::vector<std::uint8_t>& inventory) {
    Write2Database(ip(address), inventory);
  };
  f.constructStatusBuffer = ConstructStatusBuffer;
  f.constructInfoBuffer = ConstructInfoBuffer;

  // Administrator password. Start-up ignores the result of the creation.
  f.passwordFileMissing = [] { return IsPasswordFilePresent() == 0; };
  f.createPasswordFile = [] { (void)CreatePasswordFile(kAdministratorUserName, kDefaultAdministratorPassword); };
  f.readUserPassword = ReadUserPassword;
  f.validateUserPassword = ValidateUserPassword;

  // Licence table.
  f.getSoftwareInfo = GetSoftwareInfo;
  f.setSoftwareInfo = SetSoftwareInfo;

  // Licence alerts: the settings file is made at start-up when missing (the
  // result is logged by the creation and otherwise ignored).
  f.alertInfoFileMissing = [] { return IsAlertInfoFilePresent() == 0; };
  f.createAlertInfoFile = [] { (void)CreateAlertInfoFile(); };
  // The alert thread's check reports by note and by mail; a failed refresh
  // is logged by the refresh itself.
  f.checkSoftwareViolation = [](std::uint32_t onlyNew) {
    (void)CheckSoftwareViolation(onlyNew, AlertWays{AlertByNote, AlertByMail});
  };

  // Query library.
  f.queryInitialize = [](const std::string& databasePath) { return QuorixQueryInitialize(databasePath.c_str()); };
  f.queryCleanup = [] { QuorixQueryCleanup(); };
  f.queryDatabase = QuorixQueryDatabase;
}

void ReportNotBuilt(const char* function, const std::string& peer) {
  ReportFailure(function, "Not available in this version", peer, kSeverityAbandon, 0);
}

}  // namespace quorix::server

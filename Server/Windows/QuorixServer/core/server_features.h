// The services that the server's later parts supply to the request servers
// and the start-up: note relay, the undelivered-note store, the system list,
// the machine database, the password file, the licence table and alerts,
// network discovery, the query library. Each is one function object here; an
// empty one means that part is not built yet, and its caller logs the
// request as not served and closes it.
//
// installServerFeatures() is the one place that fills them in.
#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace quorix::server {

struct TcpRequest;

struct ServerFeatures {
  // --- Query library ---
  // Keeps the database folder for later queries; -1 when it cannot.
  std::function<int(const std::string& databasePath)> queryInitialize;
  std::function<void()> queryCleanup;
  // Runs a query over the database folder: 0 with the matching names joined
  // by ";" in result, 1 when it failed.
  std::function<int(const std::vector<std::uint8_t>& queryBuffer, const TcpRequest& request, std::string& result)>
      queryDatabase;

  // --- Note relay and the undelivered-note store ---
  // Reads and relays one note from the connection (the note mutex is held);
  // 0 when done, anything else when it failed.
  std::function<int(TcpRequest& request)> processMessage;
  // Delivers the stored notes for the machine at this address.
  std::function<void(std::uint32_t address)> sendUnsentMessages;

  // --- System list ---
  std::function<void(const std::string& name, const std::vector<std::uint32_t>& addresses, std::uint16_t state)>
      insertToSystemList;
  std::function<void(std::uint32_t address, std::uint16_t state)> modifySystemState;
  std::function<void(std::uint32_t address, std::uint16_t state)> modifySystemInfo;
  // The name of the machine whose first address this is; false when unknown.
  std::function<bool(std::uint32_t address, std::string& name)> findSystemByAddress;
  // The text of the GET_SYS_LIST reply; false when it cannot be built.
  std::function<bool(std::string& text)> getSystemList;
  // Asks every listed machine for its inventory.
  std::function<void()> pollAllSystems;

  // --- Machine database ---
  // Replaces the record file of the machine at this address (the machine
  // database mutex is held).
  std::function<void(std::uint32_t address, const std::vector<std::uint8_t>& inventory)> write2Database;
  // MachineStatusReply and MachineInfoReply, ready to send.
  std::function<bool(std::vector<std::uint8_t>& reply)> constructStatusBuffer;
  std::function<bool(const std::string& systemName, std::vector<std::uint8_t>& reply)> constructInfoBuffer;

  // --- Administrator password and licence table ---
  std::function<bool()> passwordFileMissing;
  std::function<void()> createPasswordFile;
  // Reads a LoginBlock: 0 with user and hash, 0xFFFE when it failed.
  std::function<std::uint32_t(TcpRequest& request, std::string& user, std::string& hash)> readUserPassword;
  // 1 valid; 0xFFFD unknown user; 0xFFFC wrong password; 0xFFFE error.
  std::function<std::uint32_t(const std::string& user, const std::string& hash)> validateUserPassword;
  std::function<std::uint32_t(TcpRequest& request)> getSoftwareInfo;
  std::function<std::uint32_t(TcpRequest& request)> setSoftwareInfo;

  // --- Licence alerts ---
  std::function<bool()> alertInfoFileMissing;
  std::function<void()> createAlertInfoFile;
  std::function<void(std::uint32_t onlyNew)> checkSoftwareViolation;

  // --- Network discovery and the copy-and-execute list ---
  // The discovery thread: runs until the token asks it to stop and marks the
  // end of its first pass (serverState().markFirstDiscoveryPassEnded()).
  std::function<void(std::stop_token stop)> discoverNetwork;
  std::function<void()> execListUpdation;
};

ServerFeatures& serverFeatures();

// Fills serverFeatures() with the parts built into this program.
void installServerFeatures();

// Logs (error.log, severity 19) that a request needed a part that is not
// built yet; the caller then closes the request.
void ReportNotBuilt(const char* function, const std::string& peer);

}  // namespace quorix::server

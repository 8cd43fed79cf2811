#include "Server/Windows/QuorixServer/requests/request_handlers.h"

#include <cerrno>
#include <mutex>
#include <string>
#include <vector>

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/host_names.h"
#include "Platform/named_mutex.h"
#include "Server/Windows/QuorixServer/core/broadcast.h"
#include "Server/Windows/QuorixServer/core/fatal_exit.h"
#include "Server/Windows/QuorixServer/requests/request_readers.h"
#include "Server/Windows/QuorixServer/core/server_features.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/server_runtime.h"
#include "Server/Windows/QuorixServer/config/server_settings.h"

namespace quorix::server {

namespace {

constexpr const char* kFunction = "PerformActionOnRequest";


// Sends a reply; on failure logs message (severity 19) and returns false.
bool sendOrReport(TcpRequest& request, const void* bytes, std::size_t count, const char* message) {
  if (SendReply(request, bytes, count)) return true;
  ReportFailure(kFunction, message, request.peerText, kSeverityAbandon, errno);
  return false;
}

void serveNote(TcpRequest& request, int kind) {
  const ServerFeatures& features = serverFeatures();
  if (!features.processMessage) {
    ReportNotBuilt("ProcessMessage", request.peerText);
    return;
  }
  int result = 0;
  {
    // One note at a time in the whole server, deliveries included.
    std::lock_guard<std::recursive_mutex> lock(platform::namedMutex(kMutexMessage));
    setMessageKind(kind);
    result = features.processMessage(request);
  }
  if (result != 0) {
    WriteErrorLog(quotedFunction(kFunction), "Error while processing quorix message", request.peerText);
    WriteMsgLog(EventLog::Server, kFunction, withPeer("Negative acknowledgement sent to client = %s\n", request.peerText));
  }
}

// The login block of the three licence requests: read and validated.
// Returns false (nothing sent) when the request is to be closed at once;
// otherwise validation holds the validation result.
bool readAndValidateLogin(TcpRequest& request, std::uint32_t& validation) {
  const ServerFeatures& features = serverFeatures();
  if (!features.readUserPassword || !features.validateUserPassword) {
    ReportNotBuilt("ReadUserPassword", request.peerText);
    return false;
  }
  std::string user, hash;
  if (features.readUserPassword(request, user, hash) != 0) return false;
  validation = features.validateUserPassword(user, hash);
  return true;
}

}  // namespace

void ServeSystemInfo(TcpRequest& request) {
  std::vector<std::uint8_t> inventory;
  if (!ReadInventory(request, inventory)) return;
  const ServerFeatures& features = serverFeatures();
  if (features.modifySystemInfo) features.modifySystemInfo(request.peerAddress, CLIENT_ALIVE);
  if (!features.write2Database) {
    ReportNotBuilt("Write2Database", request.peerText);
    return;
  }
  std::lock_guard<std::recursive_mutex> lock(platform::namedMutex(kMutexSystemInfo));
  features.write2Database(request.peerAddress, inventory);
}

void ServeStatusPoll(TcpRequest& request) {
  std::uint8_t raw[2];
  if (RecvAll(request, raw, sizeof raw) != 2 || loadU16(raw) != CLIENT_ALIVE) {
    WriteErrorLog(quotedFunction(kFunction), "Invalid message received from client", request.peerText);
    return;
  }
  const ServerFeatures& features = serverFeatures();
  if (!features.modifySystemState) {
    ReportNotBuilt("ModifySystemState", request.peerText);
    return;
  }
  features.modifySystemState(request.peerAddress, CLIENT_ALIVE);
}

void ServeMessage(TcpRequest& request) { serveNote(request, kMessageKindNote); }
void ServeApiMessage(TcpRequest& request) { serveNote(request, kMessageKindApi); }

namespace {

// QUERY_FAILED: the client then knows its query failed, instead of waiting
// for an answer or taking the closed connection for a network fault.
void answerQueryFailed(TcpRequest& request) {
  std::uint8_t failed[2];
  storeU16(failed, QUERY_FAILED);
  sendOrReport(request, failed, sizeof failed, "Unable to send query response");
  ReportFailure(kFunction, "Unable to perform query", request.peerText, kSeverityAbandon, 0);
}

}  // namespace

void ServeQueryRequest(TcpRequest& request) {
  std::vector<std::uint8_t> query;
  // A query that cannot be read whole, or is over its cap, fails like one
  // the query library cannot run.
  if (!ReadQueryBuffer(request, query)) return answerQueryFailed(request);
  const ServerFeatures& features = serverFeatures();
  if (!features.queryDatabase) {
    ReportNotBuilt("QuorixQueryDatabase", request.peerText);
    return;
  }
  std::string result;
  const int rc = features.queryDatabase(query, request, result);
  // A result that does not fit the reply's u16 length is refused, not cut.
  if (rc != 0 || result.size() > kMaxQueryResultBytes) return answerQueryFailed(request);
  ByteWriter reply;
  reply.writeU16(QUERY_RESULT);
  (void)reply.writeString16(result);
  if (!sendOrReport(request, reply.bytes().data(), reply.size(), "Unable to send query response")) return;
  WriteMsgLog(EventLog::Server, kFunction, "Query result sent\n");
}

void ServeNothing(TcpRequest&) {}

void ServeGetVersion(TcpRequest& request) {
  if (!sendOrReport(request, kServerVersionBytes, sizeof kServerVersionBytes, "Unable to send version")) return;
  WriteMsgLog(EventLog::Server, kFunction, withPeer("Sent server version to: %s\n", request.peerText));
}

namespace {

// For the two licence-table requests: true when the login is valid; else
// the validation result has been sent (or the request is to be closed).
bool loginAccepted(TcpRequest& request, std::uint16_t code) {
  std::uint32_t validation = 0;
  if (!readAndValidateLogin(request, validation)) return false;
  if (validation == 1) return true;
  SendErrorCodeToClient(request, code, static_cast<std::uint16_t>(validation));
  return false;
}

}  // namespace

void ServeGetSoftwareInfo(TcpRequest& request) {
  if (!serverState().waitForFirstDiscoveryPass()) return;
  if (!loginAccepted(request, GET_SOFTWARE_INFO)) return;
  const ServerFeatures& features = serverFeatures();
  if (!features.getSoftwareInfo) {
    ReportNotBuilt("GetSoftwareInfo", request.peerText);
    return;
  }
  const std::uint32_t result = features.getSoftwareInfo(request);
  if (result != 0) SendErrorCodeToClient(request, GET_SOFTWARE_INFO, static_cast<std::uint16_t>(result));
}

void ServeSetSoftwareInfo(TcpRequest& request) {
  if (!loginAccepted(request, SET_SOFTWARE_INFO)) return;
  const ServerFeatures& features = serverFeatures();
  if (!features.setSoftwareInfo) {
    ReportNotBuilt("SetSoftwareInfo", request.peerText);
    return;
  }
  SendErrorCodeToClient(request, SET_SOFTWARE_INFO, static_cast<std::uint16_t>(features.setSoftwareInfo(request)));
}

void ServeValidatePassword(TcpRequest& request) {
  std::uint32_t validation = 0;
  if (!readAndValidateLogin(request, validation)) return;
  if (validation == 1) {
    SendErrorCodeToClient(request, VALIDATE_PASSWORD, kResultOk);
  } else if (validation == kResultUserNotFound || validation == kResultWrongPassword || validation == kResultError) {
    SendErrorCodeToClient(request, VALIDATE_PASSWORD, static_cast<std::uint16_t>(validation));
  }
}

void ServeClientStatus(TcpRequest& request) {
  platform::HostEntry host;
  const platform::LookupStatus status = platform::lookUpHostByAddress(request.peerAddress, host);
  if (!status.ok()) {
    ReportFailure("PerfromActionOnRequest", "Error getting host entry for", request.peerText, kSeverityAbandon,
                  status.error);
    return;
  }
  CutHostName(host.name);
  const ServerFeatures& features = serverFeatures();
  if (!features.insertToSystemList) {
    ReportNotBuilt("InsertToSystemList", request.peerText);
    return;
  }
  features.insertToSystemList(host.name, host.addresses, CLIENT_ALIVE);
}

void ServeGetSystemList(TcpRequest& request) {
  const ServerFeatures& features = serverFeatures();
  if (!features.getSystemList) {
    ReportNotBuilt("GetSystemList", request.peerText);
    return;
  }
  std::string text;
  if (!features.getSystemList(text)) return;
  ByteWriter reply;
  reply.writeU16(GET_SYS_LIST);
  reply.writeString32(text);
  if (!sendOrReport(request, reply.bytes().data(), reply.size(), "Unable to send version")) return;
  WriteMsgLog(EventLog::Server, kFunction, withPeer("System List has sent: %s\n", request.peerText));
}

void ServePendingNote(TcpRequest& request) {
  const ServerFeatures& features = serverFeatures();
  if (!features.sendUnsentMessages) {
    ReportNotBuilt("SendUnSentMessage", request.peerText);
    return;
  }
  features.sendUnsentMessages(request.peerAddress);
}

void ServeMachineStatus(TcpRequest& request) {
  SendBroadcastMessage(STATUS_POLL, serverEndpoints().clientUdpPort, kBroadcastAddress);
  if (request.peerAddress == 0) {
    WriteErrorLog(quotedFunction(kFunction), "Request for machine status by invalid system", request.peerText);
    return;
  }
  const ServerFeatures& features = serverFeatures();
  if (!features.constructStatusBuffer) {
    ReportNotBuilt("ConstructStatusBuffer", request.peerText);
    return;
  }
  std::vector<std::uint8_t> reply;
  if (!features.constructStatusBuffer(reply)) return;
  if (!sendOrReport(request, reply.data(), reply.size(), "Unable to send status of machines")) return;
  WriteMsgLog(EventLog::Client, kFunction,
              withPeer("Client(%s) requested for Machine status of all machines.\n", request.peerText));
}

void ServeMachineInfo(TcpRequest& request) {
  std::string name;
  if (!ReadMachineName(request, name)) return;
  const ServerFeatures& features = serverFeatures();
  if (!features.constructInfoBuffer) {
    ReportNotBuilt("ConstructInfoBuffer", request.peerText);
    return;
  }
  std::vector<std::uint8_t> reply;
  if (!features.constructInfoBuffer(name, reply)) return;
  if (!sendOrReport(request, reply.data(), reply.size(), "Unable to send machine info to the manager")) return;
  WriteMsgLog(EventLog::Client, kFunction,
              "Client(" + request.peerText + ") requested info of client = " + name + "\n");
}

}  // namespace quorix::server

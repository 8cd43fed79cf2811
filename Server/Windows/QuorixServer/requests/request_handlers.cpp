#include "Server/Windows/QuorixServer/machines/machine_names.h"
#include "Server/Windows/QuorixServer/requests/request_handlers.h"

#include <cerrno>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Common/byte_codec.h"
#include "Common/inventory_reader.h"
#include "Common/wire_codes.h"
#include "Platform/network/host_names.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/broadcast.h"
#include "Server/Windows/QuorixServer/core/fatal_exit.h"
#include "Server/Windows/QuorixServer/core/ip_address.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/licences/login.h"
#include "Server/Windows/QuorixServer/licences/login_throttle.h"
#include "Server/Windows/QuorixServer/licences/password_file.h"
#include "Server/Windows/QuorixServer/licences/software_requests.h"
#include "Server/Windows/QuorixServer/machines/host_lookup.h"
#include "Server/Windows/QuorixServer/machines/machine_database.h"
#include "Server/Windows/QuorixServer/machines/machine_record_fields.h"
#include "Server/Windows/QuorixServer/machines/machine_status.h"
#include "Server/Windows/QuorixServer/machines/query_request.h"
#include "Server/Windows/QuorixServer/machines/system_list.h"
#include "Server/Windows/QuorixServer/relay/note_relay.h"
#include "Server/Windows/QuorixServer/relay/silent_pcs.h"
#include "Server/Windows/QuorixServer/relay/unsent_store.h"
#include "Server/Windows/QuorixServer/requests/request_readers.h"

namespace quorix::server {

namespace {

constexpr const char* kRequestHandlerFunction = "PerformActionOnRequest";

// Sends a reply; on failure logs message (severity 19) and returns false.
bool sendOrReport(ServerContext& context, TcpRequest& request, const void* bytes, std::size_t count,
                  const char* message) {
  if (SendReply(request, bytes, count)) return true;
  ReportFailure(context, kRequestHandlerFunction, message, request.peerText, kSeverityAbandon, errno);
  return false;
}

// The computer name in the inventory's hardware item; none when the item
// cannot be read that far.
std::optional<std::string> inventoryComputerName(const std::vector<std::uint8_t>& inventory) {
  const InventoryItems items = locateInventoryItems(inventory);
  std::optional<std::string> name;
  if (!items.itemCount || !items.hardware.whole() ||
      !ParseThroughBuffer(items.hardware.bytes, name, SYSINFO_COMPUTER_NAME)) {
    return std::nullopt;
  }
  return name;
}

void serveNote(ServerContext& context, TcpRequest& request, int kind) {
  // The relay takes the note lock itself, for the moments it needs it.
  if (ProcessMessage(context, request, kind) != 0) {
    WriteErrorLog(context, quotedFunction(kRequestHandlerFunction), "Error while processing quorix message",
                  request.peerText);
    WriteMsgLog(context, EventLog::Server, kRequestHandlerFunction,
                withPeer("Negative acknowledgement sent to client = %s\n", request.peerText));
  }
}

// Holds back the answer to a wrong login as the records of wrong logins
// say; false when the request is to be closed without an answer (refused,
// or the server stops meanwhile).
bool slowWrongLogin(ServerContext& context, const TcpRequest& request) {
  const LoginThrottle::Clock::time_point now = LoginThrottle::Clock::now();
  const LoginThrottle::WrongAnswer answer = context.loginThrottle.wrongLogin(request.peerAddress, now);
  if (answer.worthLogging) {
    WriteErrorLog(context, quotedFunction(kRequestHandlerFunction),
                  "Wrong logins from one address: answers slowed down",
                  request.peerText + " " + std::to_string(answer.wrongLogins) + " wrong, " +
                      std::to_string(answer.delay.count()) + " ms each",
                  EACCES);
  }
  if (answer.overallWorthLogging) {
    WriteErrorLog(context, quotedFunction(kRequestHandlerFunction),
                  "Wrong logins from all addresses: answers slowed down",
                  std::to_string(answer.wrongLoginsOverall) + " wrong, " +
                      std::to_string(answer.overallDelay.count()) + " ms each",
                  EACCES);
  }
  if (answer.refused) {
    WriteErrorLog(context, quotedFunction(kRequestHandlerFunction),
                  "Wrong login closed without an answer: too many waiting", request.peerText, EACCES);
    return false;
  }
  if (answer.answerAt <= now) return true;
  const bool slept =
      context.state.sleepUnlessStopping(std::chrono::ceil<std::chrono::milliseconds>(answer.answerAt - now));
  context.loginThrottle.answered(answer);
  return slept;
}

// The login block of the three licence requests: read and validated.
// Returns false (nothing sent) when the request is to be closed at once;
// otherwise validation holds the validation result. A wrong user name or
// password is answered only when its turn comes (login_throttle.h).
bool readAndValidateLogin(ServerContext& context, TcpRequest& request, std::uint32_t& validation) {
  std::string user, hash;
  if (ReadUserPassword(context, request, user, hash) != 0) return false;
  validation = ValidateUserPassword(context, user, hash);
  if (validation == 1) {
    context.loginThrottle.rightLogin(request.peerAddress);
  } else if (validation == kResultWrongPassword || validation == kResultUserNotFound) {
    return slowWrongLogin(context, request);
  }
  return true;
}

}  // namespace

void ServeSystemInfo(ServerContext& context, TcpRequest& request) {
  std::vector<std::uint8_t> inventory;
  if (!ReadInventory(context, request, inventory)) return;
  context.bareInventories.inventoryCame(request.peerAddress);
  // The computer name an inventory carries names its PC in the licence
  // table's lists and in the system list built from the records: one that
  // no list can hold is refused with its whole inventory.
  if (const std::optional<std::string> name = inventoryComputerName(inventory);
      name && !name->empty() && !isListableMachineName(*name)) {
    ReportFailure(context, kRequestHandlerFunction, "Invalid system name", request.peerText + " " + *name,
                  kSeverityAbandon, EINVAL);
    return;
  }
  const IpAddress peer = IpAddress::fromHostOrder(request.peerAddress);
  ModifySystemInfo(context, peer, CLIENT_ALIVE);
  std::lock_guard<std::recursive_mutex> lock(context.locks.machineDatabase);
  Write2Database(context, peer, inventory);
}

void ServeStatusPoll(ServerContext& context, TcpRequest& request) {
  std::uint8_t raw[2];
  if (RecvAll(request, raw, sizeof raw) != 2 || loadU16(raw) != CLIENT_ALIVE) {
    WriteErrorLog(context, quotedFunction(kRequestHandlerFunction), "Invalid message received from client",
                  request.peerText);
    return;
  }
  MarkClientRunning(context, IpAddress::fromHostOrder(request.peerAddress));
}

void ServeMessage(ServerContext& context, TcpRequest& request) { serveNote(context, request, kMessageKindNote); }
void ServeApiMessage(ServerContext& context, TcpRequest& request) { serveNote(context, request, kMessageKindApi); }

namespace {

// QUERY_FAILED: the client then knows its query failed, instead of waiting
// for an answer or taking the closed connection for a network fault.
void answerQueryFailed(ServerContext& context, TcpRequest& request) {
  std::uint8_t failed[2];
  storeU16(failed, QUERY_FAILED);
  sendOrReport(context, request, failed, sizeof failed, "Unable to send query response");
  ReportFailure(context, kRequestHandlerFunction, "Unable to perform query", request.peerText, kSeverityAbandon, 0);
}

}  // namespace

void ServeQueryRequest(ServerContext& context, TcpRequest& request) {
  std::vector<std::uint8_t> query;
  // A query that cannot be read whole, or is over its cap, fails like one
  // the query library cannot run.
  if (!ReadQueryBuffer(context, request, query)) return answerQueryFailed(context, request);
  std::string result;
  const int rc = QuorixQueryDatabase(context, query, request, result);
  // A result that does not fit the reply's u16 length is refused, not cut.
  if (rc != 0 || result.size() > kMaxQueryResultBytes) return answerQueryFailed(context, request);
  ByteWriter reply;
  reply.writeU16(QUERY_RESULT);
  (void)reply.writeString16(result);
  if (!sendOrReport(context, request, reply.bytes().data(), reply.size(), "Unable to send query response")) return;
  WriteMsgLog(context, EventLog::Server, kRequestHandlerFunction, "Query result sent\n");
}

void ServeNothing(ServerContext&, TcpRequest&) {}

void ServeGetVersion(ServerContext& context, TcpRequest& request) {
  if (!sendOrReport(context, request, kServerVersionBytes, sizeof kServerVersionBytes, "Unable to send version")) {
    return;
  }
  WriteMsgLog(context, EventLog::Server, kRequestHandlerFunction,
              withPeer("Sent server version to: %s\n", request.peerText));
}

namespace {

// For the two licence-table requests: true when the login is valid; else
// the validation result has been sent (or the request is to be closed).
bool loginAccepted(ServerContext& context, TcpRequest& request, std::uint16_t code) {
  std::uint32_t validation = 0;
  if (!readAndValidateLogin(context, request, validation)) return false;
  if (validation == 1) return true;
  // Only a refusal travels back; any other result is an error, never the
  // 0 that would read as success.
  const bool refusal =
      validation == kResultUserNotFound || validation == kResultWrongPassword || validation == kResultError;
  SendErrorCodeToClient(context, request, code, static_cast<std::uint16_t>(refusal ? validation : kResultError));
  return false;
}

}  // namespace

void ServeGetSoftwareInfo(ServerContext& context, TcpRequest& request) {
  if (!context.state.waitForFirstDiscoveryPass()) return;
  if (!loginAccepted(context, request, GET_SOFTWARE_INFO)) return;
  const std::uint32_t result = GetSoftwareInfo(context, request);
  if (result != 0) SendErrorCodeToClient(context, request, GET_SOFTWARE_INFO, static_cast<std::uint16_t>(result));
}

void ServeSetSoftwareInfo(ServerContext& context, TcpRequest& request) {
  if (!loginAccepted(context, request, SET_SOFTWARE_INFO)) return;
  SendErrorCodeToClient(context, request, SET_SOFTWARE_INFO,
                        static_cast<std::uint16_t>(SetSoftwareInfo(context, request)));
}

void ServeValidatePassword(ServerContext& context, TcpRequest& request) {
  std::uint32_t validation = 0;
  if (!readAndValidateLogin(context, request, validation)) return;
  if (validation == 1) {
    SendErrorCodeToClient(context, request, VALIDATE_PASSWORD, kResultOk);
  } else if (validation == kResultUserNotFound || validation == kResultWrongPassword || validation == kResultError) {
    SendErrorCodeToClient(context, request, VALIDATE_PASSWORD, static_cast<std::uint16_t>(validation));
  }
}

void ServeClientStatus(ServerContext& context, TcpRequest& request) {
  platform::HostEntry host;
  const platform::LookupStatus status = platform::lookUpHostByAddress(request.peerAddress, host);
  if (!status.ok()) {
    ReportFailure(context, "PerfromActionOnRequest", "Error getting host entry for", request.peerText, kSeverityAbandon,
                  status.error);
    return;
  }
  CutHostName(host.name);
  InsertToSystemList(context, host.name, toIpAddresses(host.addresses), CLIENT_ALIVE);
  // A client that runs on when the server starts again gets what waits for
  // it now, even if it did not answer a delivery before.
  PcAnnounced(context, host.name);
  ScheduleUnSentMessage(context, IpAddress::fromHostOrder(request.peerAddress));
}

void ServeGetSystemList(ServerContext& context, TcpRequest& request) {
  std::string text;
  if (!GetSystemList(context, text)) return;
  ByteWriter reply;
  reply.writeU16(GET_SYS_LIST);
  reply.writeString32(text);
  if (!sendOrReport(context, request, reply.bytes().data(), reply.size(), "Unable to send version")) return;
  WriteMsgLog(context, EventLog::Server, kRequestHandlerFunction,
              withPeer("System List has sent: %s\n", request.peerText));
}

void ServePendingNote(ServerContext& context, TcpRequest& request) {
  // The pass runs on the forwarding queue: the request never waits for a
  // delivery.
  const IpAddress peer = IpAddress::fromHostOrder(request.peerAddress);
  std::string name;
  platform::LookupStatus status;
  if (!lookUpSystemName(context, peer, name, nullptr, &status)) {
    WriteErrorLog(context, "SendUnSentMessage", "Error getting host entry for", request.peerText, status.error);
    return;
  }
  PcAnnounced(context, name);
  ScheduleUnSentMessage(context, name);
}

void ServeMachineStatus(ServerContext& context, TcpRequest& request) {
  SendBroadcastMessage(context, STATUS_POLL, context.endpoints.clientUdpPort, kBroadcastAddress);
  if (request.peerAddress == 0) {
    WriteErrorLog(context, quotedFunction(kRequestHandlerFunction), "Request for machine status by invalid system",
                  request.peerText);
    return;
  }
  std::vector<std::uint8_t> reply;
  if (!ConstructStatusBuffer(context, reply)) return;
  if (!sendOrReport(context, request, reply.data(), reply.size(), "Unable to send status of machines")) return;
  WriteMsgLog(context, EventLog::Client, kRequestHandlerFunction,
              withPeer("Client(%s) requested for Machine status of all machines.\n", request.peerText));
}

void ServeMachineInfo(ServerContext& context, TcpRequest& request) {
  std::string name;
  if (!ReadMachineName(context, request, name)) return;
  std::vector<std::uint8_t> reply;
  if (!isListableMachineName(name)) {
    // No machine has such a name: answered as an unknown machine.
    WriteErrorLog(context, quotedFunction(kRequestHandlerFunction), "Invalid system name",
                  request.peerText + " " + name, EINVAL);
    reply.assign(4, 0);
    storeU16(reply.data(), MACHINE_INFO);
  } else if (!ConstructInfoBuffer(context, name, reply)) {
    return;
  }
  if (!sendOrReport(context, request, reply.data(), reply.size(), "Unable to send machine info to the manager")) {
    return;
  }
  WriteMsgLog(context, EventLog::Client, kRequestHandlerFunction,
              "Client(" + request.peerText + ") requested info of client = " + escapeLogText(name) + "\n");
}

}  // namespace quorix::server

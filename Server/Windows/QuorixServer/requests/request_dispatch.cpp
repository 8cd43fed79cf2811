#include "Server/Windows/QuorixServer/requests/request_dispatch.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Server/Windows/QuorixServer/core/fatal_exit.h"
#include "Server/Windows/QuorixServer/requests/request_handlers.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/server_context.h"

namespace quorix::server {

namespace {

constexpr const char* kLineFunction = "PerformActionOnrequest";

using enum Readiness;

// One row per code the server serves; every other code is "Invalid request".
constexpr RequestRoute kRoutes[] = {
    {SYSTEM_INFO, NotConsulted, false, nullptr, nullptr, nullptr, ServeSystemInfo},
    {STATUS_POLL, NotConsulted, false, nullptr, nullptr, nullptr, ServeStatusPoll, 2},
    {MESSAGE, Waits, true, "MESSAGE request; Client = %s\n", kLineFunction, nullptr, ServeMessage},
    {API_MESSAGE, Waits, true, "API_MESSAGE request; Client = %s\n", kLineFunction, nullptr, ServeApiMessage},
    {QUERY_REQUEST, Waits, true, "QUERY_REQUEST request; Client = %s\n", kLineFunction, nullptr, ServeQueryRequest},
    {COPY_EXECUTE_APP, NotConsulted, false, nullptr, nullptr, nullptr, ServeNothing, 0},
    {COPY_EXECUTE_APP_ACK, NotConsulted, false, nullptr, nullptr, nullptr, ServeNothing, 0},
    {GETVERSION, Waits, true, "GETVERSION request; Client = %s\n", kLineFunction, "Invalid client IP address",
     ServeGetVersion, 0},
    {GET_SOFTWARE_INFO, Waits, true, "GET_SOFTWARE_INFO request; Client = %s\n", kLineFunction, nullptr,
     ServeGetSoftwareInfo},
    {SET_SOFTWARE_INFO, Waits, true, "SET_SOFTWARE_INFO request; Client = %s\n", kLineFunction, nullptr,
     ServeSetSoftwareInfo},
    {VALIDATE_PASSWORD, Waits, true, nullptr, nullptr, nullptr, ServeValidatePassword},
    {CLIENT_STATUS, Dropped, false, "CLIENT_STATUS request; Client = %s\n", kLineFunction, nullptr, ServeClientStatus},
    {GET_SYS_LIST, Waits, true, "GET_SYS_LIST request; Client = %s\n", kLineFunction, nullptr, ServeGetSystemList},
    {PENDING_NOTE, Dropped, false, "PENDING_NOTE request; Client = %s\n", kLineFunction, nullptr, ServePendingNote},
    // The peer's address is checked by the handler, after its broadcast.
    {MACHINE_STATUS, Waits, false, "MACHINE_STATUS request; Client = %s\n", kLineFunction, nullptr,
     ServeMachineStatus},
    {MACHINE_INFO, Waits, true, "MACHINE_INFO request; Client = %s\n", "PerformActionOnRequest",
     "Request for machine info by invalid system", ServeMachineInfo},
    {REFRESH_MACHINE_STATUS, NotConsulted, false, nullptr, nullptr, nullptr, ServeNothing, 0},
    {RESERVED_2003, NotConsulted, false, nullptr, nullptr, nullptr, ServeNothing, 0},
    {RESERVED_2011, NotConsulted, false, nullptr, nullptr, nullptr, ServeNothing, 0},
};


}  // namespace

void ReportFailedRequest(ServerContext& context, const TcpRequest& request, const char* what) {
  char message[96];
  std::snprintf(message, sizeof message, "Request 0x%04X abandoned: ", request.code);
  WriteErrorLog(context, quotedFunction("PerformActionOnRequest"), std::string(message) + what, request.peerText,
                0);
}

const RequestRoute* findRoute(std::uint16_t code) {
  for (const RequestRoute& route : kRoutes) {
    if (route.code == code) return &route;
  }
  return nullptr;
}

AtOnce servableAtOnce(const std::uint8_t* bytes, std::size_t arrived, bool ready) {
  if (arrived < 2) return AtOnce::NeedsMoreBytes;
  const RequestRoute* route = findRoute(loadU16(bytes));
  // An unknown code is one line in the log and a closed connection.
  if (!route) return AtOnce::Serve;
  if (route->atOnce == kWorkerOnly || (route->readiness != NotConsulted && !ready)) return AtOnce::WorkerOnly;
  return arrived - 2 >= static_cast<std::size_t>(route->atOnce) ? AtOnce::Serve : AtOnce::NeedsMoreBytes;
}

void PerformActionOnRequest(ServerContext& context, TcpRequest& request) {
  std::uint8_t raw[2];
  const int got = RecvAll(request, raw, sizeof raw);
  if (got == 0) return;  // the peer left before sending a whole code
  if (got < 0) {
    ReportFailure(context, "PerformActionOnRequest", "Unable to read request", request.peerText, kSeverityAbandon,
                  errno);
    return;
  }
  const std::uint16_t code = loadU16(raw);
  request.code = code;
  const RequestRoute* route = findRoute(code);
  if (!route) {
    ReportFailure(context, "PerformActionOnRequest", "Invalid request", request.peerText, kSeverityAbandon, 0);
    return;
  }
  ServerState& state = context.state;
  if (route->readiness == Dropped && !state.ready()) return;
  if (route->readiness == Waits && !state.waitUntilReady()) return;  // the server is stopping
  if (route->needsAddress && request.peerAddress == 0) {
    if (route->invalidAddressLine) {
      ReportFailure(context, "PerformActionOnRequest", route->invalidAddressLine, request.peerText, kSeverityAbandon,
                    0);
    }
    return;
  }
  if (route->requestLine) {
    WriteMsgLog(context, EventLog::Client, route->requestLineFunction, withPeer(route->requestLine, request.peerText));
  }
  route->serve(context, request);
}

}  // namespace quorix::server

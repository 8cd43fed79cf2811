#include "Server/Windows/QuorixServer/core/broadcast.h"

#include "Common/byte_codec.h"
#include "Common/time_layouts.h"
#include "Common/wire_codes.h"
#include "Platform/network/datagram.h"
#include "Server/Windows/QuorixServer/core/fatal_exit.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/server_context.h"

namespace quorix::server {

namespace {

// Socket, ephemeral bind and SO_BROADCAST, each failure ending the server
// under the name the caller gives for that step.
bool openBroadcastSocket(ServerContext& context, platform::Socket& socket, const char* socketFunction,
                         const char* setupFunction) {
  platform::NetStatus status = platform::openUdpSocket(socket);
  if (!status.ok()) {
    ReportFailure(context, socketFunction, "Can't open datagram socket", "", kSeverityFatalSetup, status.error);
    return false;
  }
  status = platform::bindSocket(socket, {platform::kAnyAddress, 0});
  if (!status.ok()) {
    ReportFailure(context, setupFunction, "Can't bind local address", "", kSeverityFatalSetup, status.error);
    return false;
  }
  status = platform::enableBroadcast(socket);
  if (!status.ok()) {
    ReportFailure(context, setupFunction, "setsockopt() failed. Unable to set SO_BROADCAST", "", kSeverityFatalSetup,
                  status.error);
    return false;
  }
  return true;
}

}  // namespace

std::uint32_t SendBroadcastMessage(ServerContext& context, std::uint16_t code, std::uint32_t port,
                                   std::uint32_t address) {
  platform::Socket socket;
  if (!openBroadcastSocket(context, socket, "SendBroadcastMessage", "SendBroadcastMessage")) return 1;
  std::uint8_t bytes[2];
  storeU16(bytes, code);
  const platform::NetStatus status = platform::sendDatagram(
      socket, {datagramTarget(context.endpoints, address), static_cast<std::uint16_t>(port)}, bytes);
  if (!status.ok()) {
    ReportFailure(context, "SendBroadcastMessage", "Unable to send broadcast message", "", kSeverityAbandon,
                  status.error);
    return 1;
  }
  socket.shutdownAndClose();
  return 0;
}

std::uint32_t SendBroadcastTime(ServerContext& context) {
  const platform::Clock& clock = *context.clock;
  const TimeZoneInformation zone = clock.timeZone();
  const SystemTime now = clock.localTime();

  platform::Socket socket;
  if (!openBroadcastSocket(context, socket, "SendBroadcastMessage", "SendBroadcastTime")) return 1;
  ByteWriter code, time, zoneBlock;
  code.writeU16(SYS_TIME);
  writeSystemTime(time, now);
  writeTimeZoneInformation(zoneBlock, zone);
  const platform::Ipv4Endpoint target{datagramTarget(context.endpoints, platform::kLimitedBroadcast),
                                      context.endpoints.clientUdpPort};
  for (const ByteWriter* datagram : {&code, &time, &zoneBlock}) {
    const platform::NetStatus status = platform::sendDatagram(socket, target, datagram->bytes());
    if (!status.ok()) {
      ReportFailure(context, "SendBroadcastTime", "Unable to send broadcast message", "", kSeverityAbandon,
                    status.error);
      return 1;
    }
  }
  socket.shutdownAndClose();
  return 0;
}

void SendTimeToAllClients(ServerContext& context) {
  if (SendBroadcastTime(context) != 0) {
    WriteErrorLog(context, quotedFunction("SendTimeToAllClients"), "SYS_TIME Broadcast error", "");
  }
}

}  // namespace quorix::server

// The server's own datagrams: a bare 2-byte code to one address or to
// everyone, and the time broadcast. Each uses a fresh socket bound to an
// ephemeral port; the replies of the UDP request server use its own socket.
#pragma once

#include <cstdint>
#include <span>

namespace quorix::server {

struct ServerContext;

// Sends code to address:port (address 0xFFFFFFFF broadcasts). 0 when sent,
// 1 when the send failed (logged, severity 19). A socket that cannot be set
// up ends the server.
std::uint32_t SendBroadcastMessage(ServerContext& context, std::uint16_t code, std::uint32_t port,
                                   std::uint32_t address);

// The three datagrams of the time broadcast to the clients' port: SYS_TIME,
// the 16-byte local time, the 172-byte time zone (the zone read first, then
// the time). 0 when all three went, 1 as soon as one failed.
std::uint32_t SendBroadcastTime(ServerContext& context);

// Sends a time broadcast and logs "SYS_TIME Broadcast error" when it fails.
void SendTimeToAllClients(ServerContext& context);

}  // namespace quorix::server

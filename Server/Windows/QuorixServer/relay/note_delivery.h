// Pushing notes and reports to a PC's message socket: one connection per
// note, the frame (code, note id, lengths, the server's envelope, the header
// block) in one piece and then the body streamed from its file.
//
// Every send goes through the platform's sendAll, which goes on after a
// short send until the whole buffer is out. One delivery's time follows
// its progress (relay_settings.h): the PC must take some of it within the
// send time-out of the last bytes it took, and over a long delivery take
// the slowest rate on average. A PC that does not answer in time (the
// connection not taken, nothing taken, too little, or no route to it) is
// marked silent (silent_pcs.h): nothing more is sent to it until it
// announces itself or its pause is over. Every wait ends at once when the
// server begins to stop.
//
// A note counts as delivered only once the PC has filed it: after the last
// byte the server ends its side of the connection and waits for the PC to
// close its own in order, which a PC does only after it has filed the note
// (and synced it). A reset, or a close before the PC had every byte, means
// the note is not the PC's: it stays in the store for the PC's next
// announcement, and its sender learns of the PC as of one that is off. A
// PC that keeps the connection open with every byte taken is counted
// delivered when the filing wait (relay_settings.h) is over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/network/socket.h"
#include "Server/Windows/QuorixServer/core/ip_address.h"
#include "Server/Windows/QuorixServer/relay/message_record.h"

namespace quorix::server {

struct ServerContext;

// The outgoing MESSAGE frame up to the header block, built once per note:
// u16 MESSAGE, note id, E, H, B, the server's-form envelope, the header.
// False when the envelope does not fit its u16 fields (logged).
bool ConstructMessageBuffer(ServerContext& context, const MessageRecord& record, std::vector<std::uint8_t>& frame);

// How one attempt to reach a PC's message socket ended.
enum class DeliveryOutcome {
  Delivered,
  Failed,    // refused, an unknown name, a broken connection, the server stopping
  NoAnswer,  // not answered in time: the PC is now marked silent (logged)
  Silent,    // not tried: the PC was marked silent already (logged)
};

// Delivers the note to the named PC: the frame, then its body (logged when
// it fails).
DeliveryOutcome DeliverMessageToClient(ServerContext& context, const std::string& name,
                                       const std::vector<std::uint8_t>& frame, const MessageRecord& record);
// The same: 0 when all went out, 1 otherwise.
int SendMessageToClientEx(ServerContext& context, const std::string& name, const std::vector<std::uint8_t>& frame,
                          const MessageRecord& record);

// Sends any buffer to the named PC's message socket; an unknown name fails
// without a log line.
DeliveryOutcome DeliverBufferToClient(ServerContext& context, const std::string& name,
                                      const std::vector<std::uint8_t>& buffer);
// The same: 0 sent, 1 otherwise.
int SendMessageToClient(ServerContext& context, const std::string& name, const std::vector<std::uint8_t>& buffer);

// Streams the body file on a connected socket in pieces of 65,535 bytes.
// 0 when all bodyLength bytes went out, 1 otherwise (logged).
int SendDataBuffer(ServerContext& context, const platform::Socket& socket, IpAddress address,
                   const std::string& bodyPath, std::uint32_t bodyLength);

}  // namespace quorix::server

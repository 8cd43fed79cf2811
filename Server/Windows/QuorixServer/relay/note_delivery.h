// Pushing notes and reports to a PC's message socket: one connection per
// note, the frame (code, note id, lengths, the server's envelope, the header
// block) in one piece and then the body streamed from its file.
//
// Every send goes through the platform's sendAll, which goes on after a
// short send until the whole buffer is out (or the time-out passes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/socket.h"
#include "Server/Windows/QuorixServer/core/ip_address.h"
#include "Server/Windows/QuorixServer/relay/message_record.h"

namespace quorix::server {

struct ServerContext;

// The outgoing MESSAGE frame up to the header block, built once per note:
// u16 MESSAGE, note id, E, H, B, the server's-form envelope, the header.
// False when the envelope does not fit its u16 fields (logged).
bool ConstructMessageBuffer(ServerContext& context, const MessageRecord& record, std::vector<std::uint8_t>& frame);

// Delivers the note to the named PC: the frame, then its body. 0 when all
// went out, 1 otherwise (logged).
int SendMessageToClientEx(ServerContext& context, const std::string& name, const std::vector<std::uint8_t>& frame,
                          const MessageRecord& record);

// Sends any buffer to the named PC's message socket. 0 sent, 1 otherwise;
// an unknown name gives 1 without a log line.
int SendMessageToClient(ServerContext& context, const std::string& name, const std::vector<std::uint8_t>& buffer);

// Streams the body file on a connected socket in pieces of 65,535 bytes.
// 0 when all bodyLength bytes went out, 1 otherwise (logged).
int SendDataBuffer(ServerContext& context, const platform::Socket& socket, IpAddress address,
                   const std::string& bodyPath, std::uint32_t bodyLength);

}  // namespace quorix::server

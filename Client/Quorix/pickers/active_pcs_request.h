// The server's list of the PCs it knows (GET_SYS_LIST) for the active-PC
// picker: one TCP connection to the server's request port, the code, then
// the reply's code, u32 length and that many bytes of "name;name;" text.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace quorix::client {

// Largest list the picker accepts.
inline constexpr std::uint32_t kMaxActivePcList = 1u << 20;

// 1 with the list; 0 on any failure (no server, connect, send, a wrong
// reply code, a zero or oversized length, a short reply), which is written
// to the client log as "Socket Error! Unable to Create Socket!".
int RequestActivePcs(std::uint32_t serverAddress, std::uint16_t port, std::chrono::milliseconds timeout,
                     std::string& list);

}  // namespace quorix::client

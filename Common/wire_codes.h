// Ports and request codes of the Quorix wire protocol. Every code travels as
// a little-endian u16 at the start of a datagram or a TCP request.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorix {

// Ports, all IPv4 and bound to INADDR_ANY by their owner.
inline constexpr std::uint16_t kServerTcpPort = 6501;   // requests to the server
inline constexpr std::uint16_t kServerUdpPort = 6502;   // discovery and state datagrams to the server
inline constexpr std::uint16_t kClientUdpPort = 6503;   // polls and broadcasts to clients
inline constexpr std::uint16_t kClientTcpPort = 6504;   // a client's message socket

inline constexpr std::uint32_t kBroadcastAddress = 0xFFFFFFFFu;  // 255.255.255.255, host order

enum WireCode : std::uint16_t {
  STOP_POLL_LISTENER = 0x1000,
  CLI_FINDSERVER = 0x1001,
  SYSTEM_INFO = 0x1002,
  STATUS_POLL = 0x1003,
  CLIENT_ALIVE = 0x1004,
  MESSAGE = 0x1005,
  QUERY_REQUEST = 0x1008,
  QUERY_RESULT = 0x1009,
  QUERY_FAILED = 0x1010,
  MESSAGE_ACK = 0x1011,
  COPY_EXECUTE_APP = 0x1012,
  COPY_EXECUTE_APP_ACK = 0x1013,
  // The outcome a client reports for a copy-and-execute order.
  COPY_FAILED = 0x1014,
  EXEC_FAILED = 0x1015,
  EXEC_PASSED = 0x1016,
  CLIENT_DOWN = 0x1017,
  GETVERSION = 0x1018,
  API_FINDSERVER = 0x1020,
  API_MESSAGE = 0x1021,
  GET_SOFTWARE_INFO = 0x1022,
  SET_SOFTWARE_INFO = 0x1023,
  VALIDATE_PASSWORD = 0x1024,
  CLIENT_STATUS = 0x1027,
  GET_SYS_LIST = 0x1028,
  PENDING_NOTE = 0x1031,
  RESERVED_2003 = 0x2003,
  MACHINE_STATUS = 0x2007,
  MACHINE_INFO = 0x2008,
  REFRESH_MACHINE_STATUS = 0x2010,
  RESERVED_2011 = 0x2011,
  SERVER_REPLY = 0x3001,
  SERVERUP = 0x3002,
  SERVERDOWN = 0x3003,
  API_SERVER_REPLY = 0x3004,
  SYS_TIME = 0x3005,
  SYSTEM_DOWN = 0x4001,
  SYSTEM_PINGED = 0x4002,
  SRV_FINDSERVER = 0x4003,
  BACKUP_REQUEST = 0x5001,
};

// Results carried by ResultCodeReply and returned by the server's file operations.
inline constexpr std::uint16_t kResultOk = 0x0000;
inline constexpr std::uint16_t kResultError = 0xFFFE;
inline constexpr std::uint16_t kResultUserNotFound = 0xFFFD;
inline constexpr std::uint16_t kResultWrongPassword = 0xFFFC;

// The two bytes that answer GETVERSION.
inline constexpr std::uint8_t kServerVersionBytes[2] = {0x00, 0x01};

// The largest QueryBuffer the server takes after QUERY_REQUEST's u32
// length, checked before it allocates.
inline constexpr std::uint32_t kMaxQueryRequestBytes = 1u << 20;
// QUERY_RESULT carries the matching names with a u16 length.
inline constexpr std::size_t kMaxQueryResultBytes = 0xFFFF;

// Sizes of the two datagrams that follow SYS_TIME.
inline constexpr std::size_t kSystemTimeSize = 16;
inline constexpr std::size_t kTimeZoneInformationSize = 172;

}  // namespace quorix

// The three copy-and-execute payloads, each after its code and a u32 length,
// little-endian, strings as a u16 count plus bytes:
//
//   RemoteInstallRequest  client -> server (COPY_EXECUTE_APP on TCP 6501)
//     u32 sequence id (0 from a client), str update name, str PC names
//     joined by ";", u16 n + n str files to copy, u16 m + m str files to
//     copy and execute
//   RemoteInstallOrder    -> a client's message socket (COPY_EXECUTE_APP)
//     u32 sequence id, str update name, u16 n + n str files to copy,
//     u16 m + m str files to copy and execute
//   RemoteInstallAck      client -> server (COPY_EXECUTE_APP_ACK)
//     u32 sequence id, str update name, u16 status (EXEC_PASSED or
//     COPY_FAILED), str message (empty)
//
// No payload is longer than 65,535 bytes: a writer refuses a larger one
// (its size would not fit the u16 the peers size it with) and a reader
// refuses a larger input before it reads a field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Common/byte_codec.h"

namespace quorix {

inline constexpr std::size_t kMaxRemoteInstallPayload = 0xFFFF;

struct RemoteInstallRequest {
  std::uint32_t sequenceId = 0;
  std::string name;
  std::string pcNames;
  std::vector<std::string> filesToCopy;
  std::vector<std::string> filesToExecute;
};

struct RemoteInstallOrder {
  std::uint32_t sequenceId = 0;
  std::string name;
  std::vector<std::string> filesToCopy;
  std::vector<std::string> filesToExecute;
};

struct RemoteInstallAck {
  std::uint32_t sequenceId = 0;
  std::string name;
  std::uint16_t status = 0;
  std::string message;
};

// Exact sizes: request 4 + (2 + name) + (2 + PC names) + 2 + sum(2 + path)
// + 2 + sum(2 + path); order the same without the PC names; acknowledgement
// 4 + (2 + name) + 2 + (2 + message).
std::size_t RequestSize(const RemoteInstallRequest& request);
std::size_t OrderSize(const RemoteInstallOrder& order);
std::size_t AckSize(const RemoteInstallAck& ack);

// Each writer returns false and leaves out empty when the payload would be
// larger than kMaxRemoteInstallPayload.
bool writeRemoteInstallRequest(const RemoteInstallRequest& request, std::vector<std::uint8_t>& out);
bool writeRemoteInstallOrder(const RemoteInstallOrder& order, std::vector<std::uint8_t>& out);
bool writeRemoteInstallAck(const RemoteInstallAck& ack, std::vector<std::uint8_t>& out);

// Readers: OverCap for an input over kMaxRemoteInstallPayload, ShortInput
// for a field that runs past the end. Bytes after the last field are
// ignored. The order's empty paths are passed over.
DecodeError readRemoteInstallRequest(std::span<const std::uint8_t> bytes, RemoteInstallRequest& out);
DecodeError readRemoteInstallOrder(std::span<const std::uint8_t> bytes, RemoteInstallOrder& out);
DecodeError readRemoteInstallAck(std::span<const std::uint8_t> bytes, RemoteInstallAck& out);

}  // namespace quorix

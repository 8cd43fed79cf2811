// GET_SOFTWARE_INFO and SET_SOFTWARE_INFO after their login has passed:
// sending the refreshed table and applying the administrator's rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Server/Windows/QuorixServer/licences/swinfo_file.h"

namespace quorix::server {

struct ServerContext;
struct TcpRequest;

// The most rows one SET_SOFTWARE_INFO may carry; a larger count is refused
// before anything is received or allocated.
inline constexpr std::uint32_t kMaxSoftwareRows = 1000000;
// The reply is sent in pieces of at most this many bytes.
inline constexpr std::size_t kSoftwareReplyPiece = 65535;

// Sends u16 0x1022, u16 0 and the table file from its entry count on.
// 0; 1 when the send failed (logged; part of the table may have gone).
std::uint32_t SendSoftwareInfo(ServerContext& context, TcpRequest& request, const std::vector<std::uint8_t>& file);

// Refreshes the table and sends it: 0 when sent; 0xFFFE on any failure,
// nothing sent (the caller answers with the result).
std::uint32_t GetSoftwareInfo(ServerContext& context, TcpRequest& request);

// Receives count rows, each field in full. 0; 0xFFFE when a field cannot
// be received (logged; rows then holds the rows read whole).
std::uint32_t ReadSoftwareEntry(ServerContext& context, TcpRequest& request, std::uint32_t count,
                                std::vector<SoftwareEntryUpdate>& rows);

// Receives a u32 count and the rows and applies them to swinfo. 0 when
// every row found its title; 0xFFFE otherwise (a count of 0 or over the
// cap, a row that cannot be received: nothing is applied).
std::uint32_t SetSoftwareInfo(ServerContext& context, TcpRequest& request);

}  // namespace quorix::server

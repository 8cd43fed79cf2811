#include "Server/Windows/QuorixServer/licences/software_requests.h"

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Server/Windows/QuorixServer/core/fatal_exit.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/licences/software_table.h"
#include "Server/Windows/QuorixServer/requests/tcp_request.h"

namespace quorix::server {

namespace {

// Receives exactly count bytes; on failure logs message with the client's
// address (severity 19).
bool receiveField(ServerContext& context, TcpRequest& request, void* buffer, std::size_t count, const char* message) {
  if (RecvAll(request, buffer, count) == static_cast<int>(count)) return true;
  ReportFailure(context, "ReadSoftwareEntry", message, request.peerText, kSeverityAbandon, errno);
  return false;
}

bool receiveU32(ServerContext& context, TcpRequest& request, std::uint32_t& value, const char* message) {
  std::uint8_t raw[4];
  if (!receiveField(context, request, raw, sizeof raw, message)) return false;
  value = loadU32(raw);
  return true;
}

}  // namespace

std::uint32_t SendSoftwareInfo(ServerContext& context, TcpRequest& request, const std::vector<std::uint8_t>& file) {
  std::uint8_t head[4];
  storeU16(head, GET_SOFTWARE_INFO);
  storeU16(head + 2, kResultOk);
  bool sent = file.size() >= 4 && SendReply(request, head, sizeof head);
  for (std::size_t at = 4; sent && at < file.size(); at += kSoftwareReplyPiece) {
    sent = SendReply(request, file.data() + at, std::min(kSoftwareReplyPiece, file.size() - at));
  }
  if (sent) return 0;
  ReportFailure(context, "SendSoftwareInfo", "Unable to send swinfo to the client", request.peerText, kSeverityAbandon,
                errno);
  return 1;
}

std::uint32_t GetSoftwareInfo(ServerContext& context, TcpRequest& request) {
  return RefreshSoftwareTable(context, [&](const SoftwareList&, const std::vector<std::uint8_t>& file) {
    return SendSoftwareInfo(context, request, file) == 0;
  });
}

std::uint32_t ReadSoftwareEntry(ServerContext& context, TcpRequest& request, std::uint32_t count,
                                std::vector<SoftwareEntryUpdate>& rows) {
  for (std::uint32_t i = 0; i < count; ++i) {
    SoftwareEntryUpdate row;
    std::uint8_t raw[2];
    if (!receiveField(context, request, &row.alertFlag, 1, "Unable to read alert flag") ||
        !receiveField(context, request, raw, sizeof raw, "Unable to read software length")) {
      return kResultError;
    }
    row.name.assign(loadU16(raw), '\0');
    if (!receiveField(context, request, row.name.data(), row.name.size(), "Unable to read software name") ||
        !receiveU32(context, request, row.licences, "Unable to read number of licences") ||
        !receiveU32(context, request, row.alertLimit, "Unable to read upper limit")) {
      return kResultError;
    }
    rows.push_back(std::move(row));
  }
  return 0;
}

std::uint32_t SetSoftwareInfo(ServerContext& context, TcpRequest& request) {
  std::uint32_t count = 0;
  if (!receiveU32(context, request, count, "Unable to read total entries")) return kResultError;
  if (count == 0) return kResultError;
  if (count > kMaxSoftwareRows) {
    ReportFailure(context, "SetSoftwareInfo", "Unable to allocate for entries", request.peerText, kSeverityAbandon,
                  EMSGSIZE);
    return kResultError;
  }
  // The rows grow as they arrive: the count alone allocates nothing.
  std::vector<SoftwareEntryUpdate> rows;
  if (ReadSoftwareEntry(context, request, count, rows) != 0) return kResultError;
  std::lock_guard<std::recursive_mutex> lock(context.locks.softwareInfo);
  return ModifySoftwareInfoDatabase(context, rows);
}

}  // namespace quorix::server

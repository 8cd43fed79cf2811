#include "Server/Windows/QuorixServer/machines/machine_names.h"
#include "Server/Windows/QuorixServer/requests/request_readers.h"

#include <cerrno>

#include "Common/byte_codec.h"
#include "Common/inventory_buffer.h"
#include "Common/wire_codes.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/fatal_exit.h"
#include "Server/Windows/QuorixServer/core/server_context.h"

namespace quorix::server {

namespace {

// Receives a little-endian u16; false when it did not arrive whole.
bool receiveU16(TcpRequest& request, std::uint16_t& value) {
  std::uint8_t raw[2];
  if (RecvAll(request, raw, sizeof raw) != static_cast<int>(sizeof raw)) return false;
  value = loadU16(raw);
  return true;
}

bool receiveU32(TcpRequest& request, std::uint32_t& value) {
  std::uint8_t raw[4];
  if (RecvAll(request, raw, sizeof raw) != static_cast<int>(sizeof raw)) return false;
  value = loadU32(raw);
  return true;
}

int receiveError() { return errno; }

}  // namespace

bool ReadInventory(ServerContext& context, TcpRequest& request, std::vector<std::uint8_t>& inventory) {
  constexpr const char* kFunction = "PerformActionOnRequest";
  std::uint8_t countBytes[2];
  const std::uint64_t arrivedBefore = request.progress.bytes();
  const int got = RecvAll(request, countBytes, sizeof countBytes);
  if (got != static_cast<int>(sizeof countBytes)) {
    // The code alone, then an orderly end: the answer of a client that could
    // not build its inventory, named once per PC rather than at every poll.
    if (got == 0 && request.progress.bytes() == arrivedBefore) {
      if (context.bareInventories.answeredBare(request.peerAddress)) {
        WriteErrorLog(context, quotedFunction(kFunction), "Client answered without an inventory", request.peerText, 0);
      }
      return false;
    }
    ReportFailure(context, kFunction, "Unable to read count of buffers", request.peerText, kSeverityAbandon,
                  receiveError());
    return false;
  }
  const std::uint16_t count = loadU16(countBytes);
  std::vector<std::uint8_t> buffer(2);
  storeU16(buffer.data(), count);
  for (std::uint16_t item = 0; item < count; ++item) {
    std::uint16_t length = 0;
    if (!receiveU16(request, length)) {
      ReportFailure(context, kFunction, "Unable to read buffer length", request.peerText, kSeverityAbandon,
                    receiveError());
      return false;
    }
    if (buffer.size() + 2 + length > kMaxInventoryBufferBytes) {
      ReportFailure(context, kFunction, "Inventory too large", request.peerText, kSeverityAbandon, EMSGSIZE);
      return false;
    }
    std::uint8_t raw[2];
    storeU16(raw, length);
    buffer.insert(buffer.end(), raw, raw + 2);
    // The item's bytes join the buffer as they arrive.
    if (length != 0 && RecvAppend(request, length, buffer) != length) {
      ReportFailure(context, kFunction, "Unable to read buffer length", request.peerText, kSeverityAbandon,
                    receiveError());
      return false;
    }
  }
  inventory = std::move(buffer);
  return true;
}

bool ReadQueryBuffer(ServerContext& context, TcpRequest& request, std::vector<std::uint8_t>& query) {
  constexpr const char* kFunction = "QuorixQueryDatabase";
  std::uint32_t length = 0;
  if (!receiveU32(request, length)) {
    ReportFailure(context, kFunction, "Unable to read query buffer length", request.peerText, kSeverityAbandon,
                  receiveError());
    return false;
  }
  if (length > kMaxQueryRequestBytes) {
    ReportFailure(context, kFunction, "Query buffer too large", request.peerText, kSeverityAbandon, EMSGSIZE);
    return false;
  }
  // The buffer grows as the bytes arrive: a query that announces the cap
  // and sends nothing holds nothing.
  std::vector<std::uint8_t> buffer;
  if (length != 0 && RecvAppend(request, length, buffer) != static_cast<int>(length)) {
    ReportFailure(context, kFunction, "Unable to read query record", request.peerText, kSeverityAbandon,
                  receiveError());
    return false;
  }
  query = std::move(buffer);
  return true;
}

bool ReadMachineName(ServerContext& context, TcpRequest& request, std::string& name) {
  constexpr const char* kFunction = "PerformActionOnRequest";
  std::uint16_t length = 0;
  if (!receiveU16(request, length)) {
    ReportFailure(context, kFunction, "Unable to read system name length", request.peerText, kSeverityAbandon,
                  receiveError());
    return false;
  }
  if (length > kMaxMachineNameBytes) {
    ReportFailure(context, kFunction, "Unable to read system name length", request.peerText, kSeverityAbandon,
                  EMSGSIZE);
    return false;
  }
  std::string text(length, '\0');
  if (length != 0 && RecvAll(request, text.data(), length) != length) {
    ReportFailure(context, kFunction, "Unable to read system name length", request.peerText, kSeverityAbandon,
                  receiveError());
    return false;
  }
  name = std::move(text);
  return true;
}

}  // namespace quorix::server

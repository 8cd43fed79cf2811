#include "Server/Windows/QuorixServer/licences/login.h"

#include <cerrno>

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Server/Windows/QuorixServer/core/fatal_exit.h"
#include "Server/Windows/QuorixServer/requests/tcp_request.h"

namespace quorix::server {

namespace {

// One counted string of the block: a u16 length (checked against the cap
// before anything is allocated) and that many bytes.
bool receiveCountedText(ServerContext& context, TcpRequest& request, std::string& text) {
  std::uint8_t raw[2];
  if (RecvAll(request, raw, sizeof raw) != static_cast<int>(sizeof raw)) {
    ReportFailure(context, "ReadUserPassword", "Unable to read buffer length", request.peerText, kSeverityAbandon,
                  errno);
    return false;
  }
  const std::uint16_t length = loadU16(raw);
  if (length > kMaxLoginFieldBytes) {
    ReportFailure(context, "ReadUserPassword", "Login field longer than allowed", request.peerText, kSeverityAbandon,
                  EMSGSIZE);
    return false;
  }
  text.assign(length, '\0');
  if (RecvAll(request, text.data(), length) != static_cast<int>(length)) {
    ReportFailure(context, "ReadUserPassword", "Unable to read password", request.peerText, kSeverityAbandon, errno);
    return false;
  }
  return true;
}

}  // namespace

std::uint32_t ReadUserPassword(ServerContext& context, TcpRequest& request, std::string& user, std::string& hash) {
  if (receiveCountedText(context, request, user) && receiveCountedText(context, request, hash)) return 0;
  user.clear();
  hash.clear();
  return kResultError;
}

}  // namespace quorix::server

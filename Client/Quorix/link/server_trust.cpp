#include "Client/Quorix/link/server_trust.h"

#include <cerrno>

#include "Client/Quorix/settings/client_log.h"
#include "Common/wire_codes.h"
#include "Platform/network/socket.h"

namespace quorix::client {
namespace {

bool isPoll(std::uint16_t code) { return code == SYSTEM_INFO || code == STATUS_POLL || code == CLIENT_STATUS; }

}  // namespace

DatagramVerdict judgeSearchDatagram(std::uint16_t code) {
  switch (code) {
    case SERVER_REPLY:
    case SERVERUP:
    case SYS_TIME: return DatagramVerdict::TakeAndAct;
    default: return DatagramVerdict::Ignore;
  }
}

DatagramVerdict judgeServingDatagram(std::uint16_t code, std::uint32_t source, std::uint32_t server,
                                     bool connected, std::uint32_t former) {
  const bool fromServer = server != 0 && source == server;
  if (isPoll(code)) {
    if (!fromServer) return DatagramVerdict::Refuse;
    return connected ? DatagramVerdict::Act : DatagramVerdict::Ignore;
  }
  switch (code) {
    case SERVER_REPLY:
    case SERVERUP:
      if (fromServer) return DatagramVerdict::Act;
      // The server that went comes back, whoever was taken meanwhile;
      // another machine becomes the server only once this one has gone.
      if (former != 0 && source == former) return DatagramVerdict::TakeAndAct;
      return connected ? DatagramVerdict::Refuse : DatagramVerdict::TakeAndAct;
    case SERVERDOWN:
      if (!fromServer) return DatagramVerdict::Refuse;
      return connected ? DatagramVerdict::Check : DatagramVerdict::Act;
    case SYS_TIME: return fromServer ? DatagramVerdict::Act : DatagramVerdict::Refuse;
    default: return DatagramVerdict::Ignore;
  }
}

const char* requestName(std::uint16_t code) {
  switch (code) {
    case SYSTEM_INFO: return "SYSTEM_INFO";
    case STATUS_POLL: return "STATUS_POLL";
    case CLIENT_STATUS: return "CLIENT_STATUS";
    case SERVER_REPLY: return "SERVER_REPLY";
    case SERVERUP: return "SERVERUP";
    case SERVERDOWN: return "SERVERDOWN";
    case SYS_TIME: return "SYS_TIME";
    case COPY_EXECUTE_APP: return "Remote install order";
    case BACKUP_REQUEST: return "Backup request";
    case MESSAGE:
    case API_MESSAGE: return "Note";
    case MESSAGE_ACK: return "Delivery report";
    default: return "Datagram";
  }
}

std::string refusalText(const char* what, std::uint32_t source, const char* why) {
  return std::string(what) + " from " + platform::formatDotted(source) + " refused: " + why;
}

bool RefusalLog::write(const char* what, std::uint32_t source, const char* why) {
  const std::string kind = std::string(what) + " from * refused: " + why;
  return lines_.write(kind, source, refusalText(what, source, why), EACCES);
}

bool RefusalLog::refuseOnce(const char* what, std::uint32_t source, const char* why) {
  std::pair<std::uint32_t, std::string> key{source, std::string(what) + "\n" + why};
  {
    std::lock_guard lock(mutex_);
    if (logged_.count(key) != 0) return false;
    if (logged_.size() >= kMaxRemembered) logged_.clear();
    logged_.insert(std::move(key));
  }
  return write(what, source, why);
}

bool RefusalLog::refuseEach(const char* what, std::uint32_t source, const char* why) {
  return write(what, source, why);
}

}  // namespace quorix::client

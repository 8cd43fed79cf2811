#include "Client/Quorix/inventory/server_target.h"

#include <arpa/inet.h>

#include "Client/Quorix/link/server_link.h"

namespace quorix::client {

ServerTarget CurrentServerTarget() {
  ServerTarget target;
  target.address = ntohl(ServerAddress());
  return target;
}

}  // namespace quorix::client

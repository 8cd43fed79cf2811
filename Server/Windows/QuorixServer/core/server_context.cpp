#include "Server/Windows/QuorixServer/core/server_context.h"

namespace quorix::server {

ServerContext::ServerContext()
    : hosts(hostsDatabaseLookup()),
      notePoster(postNoteThroughLibrary),
      mail(mailProgramSenders(*this)),
      localMailer(systemLocalMailer()),
      discovery(defaultDiscoveryServices(*this)) {}

ServerContext::~ServerContext() { stopRelayWork(); }

void ServerContext::stopRelayWork() {
  state.beginStopping();
  // The passes first, as they wait for their deliveries.
  unsentStore.forwarding.stop();
  deliveryLanes.stop();
}

}  // namespace quorix::server

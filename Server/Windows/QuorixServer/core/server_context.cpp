#include "Server/Windows/QuorixServer/core/server_context.h"

namespace quorix::server {

ServerContext::ServerContext()
    : hosts(hostsDatabaseLookup()),
      notePoster(postNoteThroughLibrary),
      mail(mailProgramSenders(*this)),
      localMailer(systemLocalMailer()),
      discovery(defaultDiscoveryServices(*this)) {}

ServerContext::~ServerContext() {
  // Every wait of a delivery ends at once; the passes end first, as they
  // wait for their deliveries.
  state.beginStopping();
  unsentStore.forwarding.stop();
  deliveryLanes.stop();
}

}  // namespace quorix::server

#include "Server/Windows/QuorixServer/core/server_context.h"

namespace quorix::server {

ServerContext::ServerContext()
    : hosts(hostsDatabaseLookup()),
      notePoster(postNoteThroughLibrary),
      mail(mailProgramSenders(*this)),
      localMailer(systemLocalMailer()),
      discovery(defaultDiscoveryServices(*this)) {}

}  // namespace quorix::server

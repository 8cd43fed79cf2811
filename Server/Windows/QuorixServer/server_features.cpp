#include "Server/Windows/QuorixServer/server_features.h"

#include "Server/Windows/QuorixServer/fatal_exit.h"

namespace quorix::server {

ServerFeatures& serverFeatures() {
  static ServerFeatures features;
  return features;
}

void installServerFeatures() {
  // Each later part assigns its functions here, e.g.
  //   serverFeatures().processMessage = ProcessMessage;
  // Until then every slot stays empty and its requests are logged and closed.
}

void ReportNotBuilt(const char* function, const std::string& peer) {
  ReportFailure(function, "Not available in this version", peer, kSeverityAbandon, 0);
}

}  // namespace quorix::server

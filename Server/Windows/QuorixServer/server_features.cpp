#include "Server/Windows/QuorixServer/server_features.h"

#include "Server/Windows/QuorixQuery/quorixquerywrapper.h"
#include "Server/Windows/QuorixServer/fatal_exit.h"
#include "Server/Windows/QuorixServer/query_request.h"

namespace quorix::server {

ServerFeatures& serverFeatures() {
  static ServerFeatures features;
  return features;
}

void installServerFeatures() {
  // Each later part assigns its functions here, e.g.
  //   serverFeatures().processMessage = ProcessMessage;
  // Until then every slot stays empty and its requests are logged and closed.
  ServerFeatures& features = serverFeatures();
  features.queryInitialize = [](const std::string& databasePath) {
    return QuorixQueryInitialize(databasePath.c_str());
  };
  features.queryCleanup = [] { QuorixQueryCleanup(); };
  features.queryDatabase = QuorixQueryDatabase;
}

void ReportNotBuilt(const char* function, const std::string& peer) {
  ReportFailure(function, "Not available in this version", peer, kSeverityAbandon, 0);
}

}  // namespace quorix::server

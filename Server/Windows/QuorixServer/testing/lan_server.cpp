#include "Server/Windows/QuorixServer/testing/lan_server.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Platform/testing/eventually.h"

namespace quorix::server::testing {
namespace {

using namespace std::chrono_literals;

// How many times the server.log under folder says the server is up; 0 while
// there is no log.
std::size_t upLines(const std::string& folder) {
  std::ifstream in(folder + "/data/quorixdb/log/server.log", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string log = text.str();
  std::size_t count = 0;
  for (std::size_t at = log.find("Server is UP - "); at != std::string::npos; at = log.find("Server is UP - ", at + 1)) {
    ++count;
  }
  return count;
}

}  // namespace

std::string lanServerFolder(const lan::SimulatedLan& lan, const std::string& pc) { return lan.workFolder() + "/" + pc; }

std::unique_ptr<lan::LanProcess> startLanServer(lan::SimulatedLan& lan, const std::string& pc, std::string& why,
                                                const LanServerOptions& options) {
  const std::string folder = options.folder.empty() ? lanServerFolder(lan, pc) : options.folder;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    why = "cannot make " + folder + ": " + error.message();
    return nullptr;
  }
  std::vector<std::string> environment = {"QUORIX_SYSTEM_DIR=" + folder + "/sys",
                                          "QUORIX_DATA_ROOT=" + folder + "/data",
                                          "QUORIX_RUNTIME_DIR=" + folder + "/run"};
  environment.insert(environment.end(), options.environment.begin(), options.environment.end());
  const std::size_t upBefore = upLines(folder);
  std::unique_ptr<lan::LanProcess> server = lan.start(pc, {QUORIX_SERVER_BINARY}, environment, folder);
  if (!server) {
    why = "QuorixServer did not start in " + pc;
    return nullptr;
  }
  if (!options.awaitServing) return server;
  bool ended = false;
  const bool serving = quorix::testing::eventually(
      [&] {
        ended = !server->running();
        return ended || upLines(folder) > upBefore;
      },
      options.timeout, 10ms);
  if (serving && !ended) return server;
  why = std::string(ended ? "QuorixServer ended before it served" : "QuorixServer did not serve in time") + " in " +
        pc + "; its standard error: " + server->standardError();
  return nullptr;
}

}  // namespace quorix::server::testing

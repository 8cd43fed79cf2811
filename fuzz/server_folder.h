// The server's folders for the targets that read the server's files: one
// temporary folder for the whole run holding the system directory, the data
// root and the run-time folder, a context with the default settings under
// it, and a log folder whose logs rotate at 1 MB so a long run stays small.
// The process's current folder is left alone (the fuzzer's paths are
// relative to it).
#pragma once

#include <string>

#include "Platform/files/file_io.h"
#include "Platform/files/paths.h"
#include "Platform/testing/temp_folder.h"
#include "Server/Windows/QuorixServer/config/server_settings.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "fuzz/fuzz_input.h"

namespace quorix::fuzz {

class ServerFolder {
 public:
  ServerFolder() {
    platform::setPathRootsForTesting({folder_ / "sys", folder_ / "data", folder_ / "run"});
    server::InitializeData(context_.settings);
    context_.settings.update([&](server::ServerSettings& s) {
      s.logPath = folder_ / "logs/";
      s.maxLogMB = 1;
    });
    (void)platform::makeFolders(folder_ / "logs");
    (void)platform::makeFolders(databasePath());
    (void)platform::makeFolders(serverPath());
  }

  server::ServerContext& context() { return context_; }
  std::string databasePath() { return context_.settings.current().databasePath; }
  std::string serverPath() { return context_.settings.current().quorixdatabasePath; }

  // Writes a file of the server's own folder with exactly these bytes.
  void writeServerFile(const std::string& name, std::span<const std::uint8_t> bytes) {
    writeFileBytes(serverPath() + "/" + name, bytes);
  }

 private:
  quorix::testing::TempFolder folder_{"qxfuzz-server"};
  server::ServerContext context_;
};

// The one folder of the run, made at its first use.
inline ServerFolder& serverFolder() {
  static ServerFolder folder;
  return folder;
}

}  // namespace quorix::fuzz

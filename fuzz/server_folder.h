// The server's folders for the targets that read the server's files: one
// temporary folder for the whole run, with the system directory, the data
// root and the run-time folder of the server's tests, its default settings,
// and a log folder whose logs rotate at 1 MB so a long run stays small.
#pragma once

#include <string>

#include "Platform/file_io.h"
#include "fuzz/fuzz_input.h"
#include "Server/Windows/QuorixServer/testing/server_test_support.h"

namespace quorix::fuzz {

class ServerFolder {
 public:
  ServerFolder() {
    folder_.useLogFolder(1);
    server::ServerContext& context = folder_.context();
    (void)platform::makeFolders(context.settings.current().databasePath);
    (void)platform::makeFolders(context.settings.current().quorixdatabasePath);
  }

  server::ServerContext& context() { return folder_.context(); }
  std::string databasePath() { return folder_.context().settings.current().databasePath; }
  std::string serverPath() { return folder_.context().settings.current().quorixdatabasePath; }

  // Writes a file of the server's own folder with exactly these bytes.
  void writeServerFile(const std::string& name, std::span<const std::uint8_t> bytes) {
    writeFileBytes(serverPath() + "/" + name, bytes);
  }

 private:
  server::ServerTestFolder folder_;
};

// The one folder of the run, made at its first use.
inline ServerFolder& serverFolder() {
  static ServerFolder folder;
  return folder;
}

}  // namespace quorix::fuzz

// What the server's in-process tests share: a temporary folder that holds
// the system directory, the data root and the run-time folder, made the
// current folder for the test, and a server context of the test's own whose
// settings are the defaults.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>
#include <sstream>
#include <string>
#include <unistd.h>

#include "Platform/files/folder_list.h"
#include "Platform/files/paths.h"
#include "Platform/testing/eventually.h"
#include "Platform/testing/temp_folder.h"
#include "Server/Windows/QuorixServer/config/server_settings.h"
#include "Server/Windows/QuorixServer/core/server_context.h"

namespace quorix::server {

using quorix::testing::eventually;

// How often part stands in text, overlapping ones counted too.
inline std::size_t occurrencesIn(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class ServerTestFolder {
 public:
  ServerTestFolder() {
    platform::setPathRootsForTesting({folder_ / "sys", folder_ / "data", folder_ / "run"});
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
    InitializeData(context_.settings);
  }
  ~ServerTestFolder() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    platform::clearPathRootsForTesting();
  }

  std::string operator/(const std::string& name) const { return folder_ / name; }
  const std::string& path() const { return folder_.path(); }

  // The test's server context, its settings the defaults under this folder.
  ServerContext& context() { return context_; }

  // The log folder, created, made the current LogPath with this size limit.
  std::string useLogFolder(unsigned maxLogMB = 2) {
    const std::string logs = folder_ / "logs/";
    std::filesystem::create_directories(logs);
    context_.settings.update([&](ServerSettings& s) {
      s.logPath = logs;
      s.maxLogMB = maxLogMB;
    });
    return logs;
  }

 private:
  quorix::testing::TempFolder folder_;
  std::filesystem::path previous_;
  ServerContext context_;
};

inline std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void writeText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// How many entries a folder lists ("." and ".." included); /proc/self/task
// and /proc/self/fd count this process's threads and descriptors.
inline std::size_t entriesOf(const char* folder) {
  std::vector<std::string> names;
  if (!platform::listFolderNames(folder, names).ok()) return 0;
  return names.size() + 2;
}

// A request or datagram that is the 2-byte code alone, as it travels.
inline std::vector<std::uint8_t> codeBytes(std::uint16_t code) {
  return {static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(code >> 8)};
}

}  // namespace quorix::server

// The server's configuration: its four folders, the network address line,
// the time-synchronisation switch and the log size. Written by the start-up,
// read by every thread. Readers take a copy, so a request never sees a
// half-written path.
//
// Folder paths are Linux paths. LogPath, DatabasePath and ReportPath read
// from the configuration file end with "/"; QuorixdatabasePath never does;
// the defaults have no final "/". An empty LogPath means the current folder.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <shared_mutex>
#include <string>

namespace quorix::server {

struct ServerSettings {
  std::string configFilePath;      // <system directory>/qxserver.conf
  std::string logPath;             // LogPath
  std::string databasePath;        // DatabasePath: the machine record files
  std::string quorixdatabasePath;  // QuorixdatabasePath: the server's own files
  std::string reportPath;          // ReportPath
  std::uint32_t networkAddress = 0;  // NetworkAddr, host byte order
  std::uint32_t networkPrefix = 0;
  std::uint32_t timeSyncOption = 1;  // TimeSyncOption: 1 on, anything else off
  std::uint32_t maxLogMB = 2;        // MaxLogMB: rotation size in units of 1,000,000 bytes

  // Limits that keep one peer from taking what every PC needs (configuration
  // keys of the same names; each key is optional and these are its default).
  std::uint32_t maxConnectionsPerAddress = 16;  // requests served at once for one peer address
  std::uint64_t unsentStoreMaxBytes = 1'000'000'000;     // UnsentStoreMaxMB: records and bodies of all kept notes
  std::uint64_t unsentStoreSenderMaxBytes = 200'000'000; // UnsentStoreSenderMaxMB: those from one peer address
  std::uint32_t unsentStoreMaxNotes = 10'000;            // UnsentStoreMaxNotes: notes kept at once
  // UnsentStoreSenderMaxNotes: those from one peer address; 0 when the file
  // does not set it: a fifth of unsentStoreMaxNotes (unsentSenderNoteShare).
  std::uint32_t unsentStoreSenderMaxNotes = 0;
};

// The notes from one peer address the undelivered-note store keeps at once:
// UnsentStoreSenderMaxNotes when set, else a fifth of UnsentStoreMaxNotes
// (at least 1), so that a smaller store keeps its share in proportion.
std::uint32_t unsentSenderNoteShare(const ServerSettings& settings);

// The settings of one server, shared by its threads.
class SettingsStore {
 public:
  // A copy of the settings in force.
  ServerSettings current() const;
  // Grows with every change of the settings, so a reader can keep a copy
  // until it changes.
  std::uint64_t generation() const { return generation_.load(); }
  void replace(const ServerSettings& settings);
  void update(const std::function<void(ServerSettings&)>& change);

 private:
  mutable std::shared_mutex mutex_;
  ServerSettings settings_;
  std::atomic<std::uint64_t> generation_{1};
};

// The built-in defaults: the configuration file in the system directory,
// the data folders under the data root ("c:\quorixdb" and below), LogPath
// empty. Installs them as the current settings.
void InitializeData(SettingsStore& settings);

// The folder of the server's own files joined with a file name.
std::string serverFilePath(const ServerSettings& settings, const std::string& name);

}  // namespace quorix::server

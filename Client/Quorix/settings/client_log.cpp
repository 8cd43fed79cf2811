#include "Client/Quorix/settings/client_log.h"

#include <mutex>

#include "Client/Quorix/settings/message_boxes.h"
#include "Platform/files/file_io.h"
#include "Platform/files/working_folder.h"

namespace quorix::client {
namespace {

std::mutex gLogMutex;
std::string gWorkingDirectory;

}  // namespace

void RememberWorkingDirectory(const std::string& dir) { gWorkingDirectory = dir; }

const std::string& WorkingDirectory() { return gWorkingDirectory; }

void RestoreWorkingDirectory() {
  // A directory that vanished stays vanished; files are still reached by their full path.
  if (!gWorkingDirectory.empty()) (void)platform::changeFolder(gWorkingDirectory);
}

std::string WorkingFilePath(std::string_view name) {
  if (gWorkingDirectory.empty()) return std::string(name);
  return gWorkingDirectory + "/" + std::string(name);
}

void LogError(const char* text, int code) {
  std::lock_guard lock(gLogMutex);
  platform::File log;
  // Created as the C library creates files: read-write for all, less the umask.
  if (!platform::openFile(WorkingFilePath(kClientLogName), platform::OpenMode::Append, log, 0666).ok()) return;
  const std::string line = std::string(text) + ", Code = " + std::to_string(code) + "\n";
  (void)log.writeAll(line);
}

void EmptyClientLog() {
  std::lock_guard lock(gLogMutex);
  platform::File log;
  (void)platform::openFile(WorkingFilePath(kClientLogName), platform::OpenMode::WriteEmptied, log, 0666);
}

void ShowError(const char* text, int code) {
  showMessage(std::string(text) + "\nError Code = " + std::to_string(code));
}

}  // namespace quorix::client

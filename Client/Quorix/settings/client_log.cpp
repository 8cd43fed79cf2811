#include "Client/Quorix/settings/client_log.h"

#include <unistd.h>

#include <cstdio>
#include <mutex>

#include "Client/Quorix/settings/message_boxes.h"

namespace quorix::client {
namespace {

std::mutex gLogMutex;
std::string gWorkingDirectory;

}  // namespace

void RememberWorkingDirectory(const std::string& dir) { gWorkingDirectory = dir; }

const std::string& WorkingDirectory() { return gWorkingDirectory; }

void RestoreWorkingDirectory() {
  if (!gWorkingDirectory.empty() && ::chdir(gWorkingDirectory.c_str()) != 0) {
    // The directory vanished; files are still reached by their full path.
  }
}

std::string WorkingFilePath(std::string_view name) {
  if (gWorkingDirectory.empty()) return std::string(name);
  return gWorkingDirectory + "/" + std::string(name);
}

void LogError(const char* text, int code) {
  std::lock_guard lock(gLogMutex);
  std::FILE* log = std::fopen(WorkingFilePath(kClientLogName).c_str(), "a+");
  if (log == nullptr) return;
  std::fprintf(log, "%s, ", text);
  std::fprintf(log, "Code = %d\n", code);
  std::fclose(log);
}

void EmptyClientLog() {
  std::lock_guard lock(gLogMutex);
  if (std::FILE* log = std::fopen(WorkingFilePath(kClientLogName).c_str(), "w")) std::fclose(log);
}

void ShowError(const char* text, int code) {
  showMessage(std::string(text) + "\nError Code = " + std::to_string(code));
}

}  // namespace quorix::client

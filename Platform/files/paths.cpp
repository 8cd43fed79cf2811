#include "Platform/files/paths.h"

#include <cstdlib>
#include <mutex>
#include <unistd.h>

namespace quorix::platform {

namespace {

std::mutex gRootsMutex;
std::optional<PathRoots> gTestRoots;

bool runningAsRoot() { return ::geteuid() == 0; }

std::string homeDirectory() {
  std::string home = environmentValue("HOME");
  return home.empty() ? std::string("/tmp") : home;
}

std::string xdgDirectory(const char* variable, const char* fallbackBelowHome) {
  std::string value = environmentValue(variable);
  // The XDG rules ignore relative values.
  if (value.empty() || value.front() != '/') value = homeDirectory() + fallbackBelowHome;
  return value;
}

template <typename Pick>
std::optional<std::string> testRoot(Pick pick) {
  std::lock_guard<std::mutex> lock(gRootsMutex);
  if (gTestRoots) return pick(*gTestRoots);
  return std::nullopt;
}

}  // namespace

std::string environmentValue(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? std::string(value) : std::string();
}

bool pathRootsRedirectedForTesting() {
  {
    std::lock_guard<std::mutex> lock(gRootsMutex);
    if (gTestRoots) return true;
  }
  for (const char* hook : {"QUORIX_SYSTEM_DIR", "QUORIX_DATA_ROOT", "QUORIX_RUNTIME_DIR"}) {
    if (!environmentValue(hook).empty()) return true;
  }
  return false;
}

std::string systemDirectory() {
  if (auto root = testRoot([](const PathRoots& r) { return r.systemDirectory; })) return *root;
  if (std::string hook = environmentValue("QUORIX_SYSTEM_DIR"); !hook.empty()) return hook;
  if (runningAsRoot()) return "/etc/quorix";
  return xdgDirectory("XDG_CONFIG_HOME", "/.config") + "/quorix/system";
}

std::string dataRoot() {
  if (auto root = testRoot([](const PathRoots& r) { return r.dataRoot; })) return *root;
  if (std::string hook = environmentValue("QUORIX_DATA_ROOT"); !hook.empty()) return hook;
  if (runningAsRoot()) return "/var/lib/quorix";
  return xdgDirectory("XDG_DATA_HOME", "/.local/share") + "/quorix";
}

std::string runtimeDirectory() {
  if (auto root = testRoot([](const PathRoots& r) { return r.runtimeDirectory; })) return *root;
  if (std::string hook = environmentValue("QUORIX_RUNTIME_DIR"); !hook.empty()) return hook;
  if (runningAsRoot()) return "/run/quorix";
  if (std::string xdg = environmentValue("XDG_RUNTIME_DIR"); !xdg.empty() && xdg.front() == '/') {
    return xdg + "/quorix";
  }
  return tempDirectory() + "/quorix-" + std::to_string(::geteuid());
}

std::string tempDirectory() {
  std::string value = environmentValue("TMPDIR");
  return value.empty() ? std::string("/tmp") : value;
}

void setPathRootsForTesting(const PathRoots& roots) {
  std::lock_guard<std::mutex> lock(gRootsMutex);
  gTestRoots = roots;
}

void clearPathRootsForTesting() {
  std::lock_guard<std::mutex> lock(gRootsMutex);
  gTestRoots.reset();
}

std::string mapWindowsPath(std::string_view path) {
  std::string text(path);
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  const bool hasDrive = text.size() >= 2 && text[1] == ':' &&
                        ((text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z'));
  if (!hasDrive) return text;
  std::string rest = text.substr(2);
  while (!rest.empty() && rest.front() == '/') rest.erase(rest.begin());
  return rest.empty() ? dataRoot() : joinPath(dataRoot(), rest);
}

std::string joinPath(std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  std::string path(folder);
  if (path.back() != '/') path.push_back('/');
  std::string_view rest = name;
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  path.append(rest);
  return path;
}

}  // namespace quorix::platform

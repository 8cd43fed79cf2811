#include "Platform/processes/program_start.h"

#include <cerrno>
#include <memory>
#include <thread>

#include "Platform/files/file_io.h"
#include "Platform/files/paths.h"
#include "Platform/processes/process.h"

namespace quorix::platform {

StartStatus startDetachedProgram(const std::vector<std::string>& argv, const std::string& workingFolder) {
  if (argv.empty() || argv.front().empty()) return {StartCode::StartFailed, ENOENT};
  auto child = std::make_unique<ChildProcess>();
  StartOptions options;
  options.workingFolder = workingFolder;
  // A failed exec (missing file, no permission, not a program) is reported
  // by the start itself, so a start that did not happen is never "Ok".
  const ProcessStatus started = child->start(argv, options);
  if (!started.ok()) return {StartCode::StartFailed, started.error};
  // The program runs on its own; this thread only reaps it when it ends.
  std::thread([process = std::move(child)] { (void)process->wait(std::chrono::milliseconds(-1)); }).detach();
  return {};
}

std::string findInstalledCommand(std::string_view name) {
  if (name.empty() || name.find('/') != std::string_view::npos) return {};
  const std::string path = environmentValue("PATH");
  std::string_view folders = path.empty() ? std::string_view("/usr/local/bin:/usr/bin:/bin") : path;
  while (true) {
    const std::size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    if (!folder.empty()) {
      const std::string candidate = joinPath(folder, name);
      if (pathKind(candidate) == PathKind::File && isExecutable(candidate)) return candidate;
    }
    if (colon == std::string_view::npos) break;
    folders.remove_prefix(colon + 1);
  }
  return {};
}

}  // namespace quorix::platform

#include "Client/Quorix/companions/companions.h"

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "Client/Quorix/settings/client_log.h"
#include "Client/Quorix/settings/client_profile.h"
#include "Client/Quorix/settings/client_settings.h"
#include "Common/byte_codec.h"
#include "Platform/files/file_io.h"
#include "Platform/processes/program_start.h"

namespace quorix::client {

std::string FindCompanionProgram(std::string_view name) {
  std::string found = platform::findInstalledCommand(name);
  if (found.empty()) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    found = platform::findInstalledCommand(lower);
  }
  return found;
}

int StartTrackerProgram(const Profile* profile) {
  const std::string configured = profile != nullptr ? profile->GetMachineString(kTrackerKey, kTrackerValue) : "";
  if (!configured.empty() && configured.front() == '/') {
    const std::string folder = configured.substr(0, std::max<std::size_t>(configured.find_last_of('/'), 1));
    return platform::startDetachedProgram({configured}, folder).ok() ? 1 : 0;
  }
  const std::string program = FindCompanionProgram(kTrackerProgram);
  if (program.empty()) return 0;
  return platform::startDetachedProgram({program}).ok() ? 1 : 0;
}

bool StartBackupProgram(std::uint32_t marker, int* error) {
  RestoreWorkingDirectory();
  std::uint8_t bytes[4];
  storeU32(bytes, marker);
  const platform::FileStatus written = platform::replaceFileAtomically(WorkingFilePath(kBackupFile), bytes);
  if (!written.ok()) {
    if (error != nullptr) *error = written.error;
    return false;
  }
  const std::string program = FindCompanionProgram(kBackupProgram);
  if (program.empty()) {
    if (error != nullptr) *error = ENOENT;
    return false;
  }
  const platform::StartStatus started = platform::startDetachedProgram({program});
  if (error != nullptr) *error = started.error;
  return started.ok();
}

}  // namespace quorix::client

#include "Server/Windows/QuorixServer/relay/unsent_folder.h"

#include <cerrno>

#include "Common/byte_codec.h"
#include "Platform/paths.h"
#include "Server/Windows/QuorixServer/config/server_settings.h"
#include "Server/Windows/QuorixServer/relay/unique_number.h"

namespace quorix::server {

std::string unsentFolder() { return serverFilePath(currentSettings(), "UnSentMsg"); }
std::string unsentStorePath() { return platform::joinPath(unsentFolder(), "UnSentMsg"); }
std::string unsentTempPath() { return platform::joinPath(unsentFolder(), "temp_UnSentMsg"); }
std::string receiptStorePath() { return platform::joinPath(unsentFolder(), "UnSentAck"); }

platform::FileStatus makeUnsentFolder() { return platform::makeFolders(unsentFolder()); }

bool bodyFilePath(const std::string& stored, std::string& path) {
  const std::size_t cut = stored.find_last_of("/\\");
  const std::string name = cut == std::string::npos ? stored : stored.substr(cut + 1);
  if (!isSafePathElement(name)) return false;
  path = platform::joinPath(unsentFolder(), name);
  return true;
}

platform::FileStatus createBodyFile(std::string& name, platform::File& file) {
  const std::string folder = unsentFolder();
  for (int attempt = 0; attempt < kUniqueNameAttempts; ++attempt) {
    const std::string candidate = std::to_string(MakeUniqueNumber());
    const std::string path = platform::joinPath(folder, candidate);
    const platform::FileStatus created = platform::openFile(path, platform::OpenMode::CreateNew, file);
    if (created.ok()) {
      name = candidate;
      return {};
    }
    // A number already in use is drawn again; any other failure is final.
    if (created.code != platform::FileCode::AlreadyExists) return created;
  }
  return platform::FileStatus::fromErrno(EEXIST);
}

void deleteBodyFile(const std::string& stored) {
  std::string path;
  if (bodyFilePath(stored, path)) (void)platform::removeFile(path);
}

}  // namespace quorix::server

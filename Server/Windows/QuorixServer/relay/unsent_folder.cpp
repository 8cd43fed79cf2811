#include "Server/Windows/QuorixServer/relay/unsent_folder.h"

#include <cerrno>

#include "Common/byte_codec.h"
#include "Platform/files/paths.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/relay/unique_number.h"

namespace quorix::server {

std::string unsentFolder(ServerContext& context) { return serverFilePath(context.settings.current(), "UnSentMsg"); }
std::string unsentStorePath(ServerContext& context) { return platform::joinPath(unsentFolder(context), "UnSentMsg"); }
std::string unsentTempPath(ServerContext& context) {
  return platform::joinPath(unsentFolder(context), "temp_UnSentMsg");
}
std::string receiptStorePath(ServerContext& context) { return platform::joinPath(unsentFolder(context), "UnSentAck"); }

platform::FileStatus makeUnsentFolder(ServerContext& context) { return platform::makeFolders(unsentFolder(context)); }

void logUnsentStoreError(ServerContext& context, const char* function, const char* message, const std::string& extra,
                         int error) {
  WriteErrorLog(context, function, message, extra, error);
}

std::string bodyFileName(const std::string& stored) {
  const std::size_t cut = stored.find_last_of("/\\");
  return cut == std::string::npos ? stored : stored.substr(cut + 1);
}

bool bodyFilePath(ServerContext& context, const std::string& stored, std::string& path) {
  const std::string name = bodyFileName(stored);
  if (!isSafePathElement(name)) return false;
  path = platform::joinPath(unsentFolder(context), name);
  return true;
}

std::string bodyFileOf(ServerContext& context, const std::string& name) {
  return platform::joinPath(unsentFolder(context), name);
}

bool isBodyFileName(const std::string& name) {
  return !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
}

platform::FileStatus createBodyFile(ServerContext& context, std::string& name, platform::File& file) {
  const std::string folder = unsentFolder(context);
  for (int attempt = 0; attempt < kUniqueNameAttempts; ++attempt) {
    const std::string candidate = std::to_string(MakeUniqueNumber(context));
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

void deleteBodyFile(ServerContext& context, const std::string& stored) {
  std::string path;
  if (bodyFilePath(context, stored, path)) (void)platform::removeFile(path);
}

}  // namespace quorix::server

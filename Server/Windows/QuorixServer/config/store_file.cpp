#include "Server/Windows/QuorixServer/config/store_file.h"

#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/message_boxes.h"

namespace quorix::server {

platform::FileStatus replaceStoreFile(ServerContext& context, std::string_view function, const std::string& path,
                                      std::span<const std::uint8_t> bytes, mode_t mode) {
  platform::ReplaceOptions options;
  options.mode = mode;
  platform::FileStatus folderSync;
  const platform::FileStatus replaced = platform::replaceFileAtomically(path, bytes, options, nullptr, &folderSync);
  if (replaced.ok() && !folderSync.ok()) {
    WriteErrorLog(context, quotedFunction(function), textWithReason(kFolderNotSynced, folderSync.error), path,
                  folderSync.error);
  }
  return replaced;
}

}  // namespace quorix::server

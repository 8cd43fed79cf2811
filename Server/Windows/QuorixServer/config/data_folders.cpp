#include "Server/Windows/QuorixServer/config/data_folders.h"

#include <cerrno>

#include "Platform/files/file_io.h"
#include "Platform/files/paths.h"
#include "Server/Windows/QuorixServer/core/fatal_exit.h"
#include "Server/Windows/QuorixServer/core/server_context.h"

namespace quorix::server {

namespace {

// Hidden, so that no store and no move takes it for one of its own files.
constexpr const char* kWriteCheckName = ".quorixdb.write-check";

}  // namespace

void MyMkdir(ServerContext& context, const std::string& path) {
  const platform::FileStatus status = platform::makeFolders(path);
  if (status.ok()) return;
  if (status.code == platform::FileCode::NotAFolder) {
    ReportFailure(context, "MyMkdir", "Invalid directory specified", path, kSeverityFatalSetup, status.error);
  } else {
    ReportFailure(context, "MyMkdir", "Unable to create directory", path, kSeverityFatalSetup, status.error);
  }
}

int folderWriteError(const std::string& folder) {
  const std::string probe = platform::joinPath(folder, kWriteCheckName);
  platform::File file;
  platform::FileStatus status = platform::openFile(probe, platform::OpenMode::WriteEmptied, file, 0600);
  if (!status.ok()) return status.error != 0 ? status.error : EIO;
  status = file.close();
  const platform::FileStatus removed = platform::removeFile(probe);
  if (!status.ok()) return status.error != 0 ? status.error : EIO;
  if (!removed.ok()) return removed.error != 0 ? removed.error : EIO;
  return 0;
}

void CreateDataFolders(ServerContext& context) {
  const ServerSettings settings = context.settings.current();
  for (const std::string* path :
       {&settings.quorixdatabasePath, &settings.logPath, &settings.databasePath, &settings.reportPath}) {
    if (!path->empty()) MyMkdir(context, *path);
  }
  for (const std::string* path : {&settings.quorixdatabasePath, &settings.logPath, &settings.databasePath}) {
    if (path->empty()) continue;
    if (const int error = folderWriteError(*path); error != 0) {
      std::string folder = *path;
      while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
      ReportFailure(context, "CreateDataFolders", "Unable to write to directory", folder, kSeverityFatalSetup, error);
    }
  }
}

}  // namespace quorix::server

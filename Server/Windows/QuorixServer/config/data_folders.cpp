#include "Server/Windows/QuorixServer/config/data_folders.h"

#include "Platform/file_io.h"
#include "Server/Windows/QuorixServer/core/fatal_exit.h"
#include "Server/Windows/QuorixServer/core/server_context.h"

namespace quorix::server {

void MyMkdir(ServerContext& context, const std::string& path) {
  const platform::FileStatus status = platform::makeFolders(path);
  if (status.ok()) return;
  if (status.code == platform::FileCode::NotAFolder) {
    ReportFailure(context, "MyMkdir", "Invalid directory specified", path, kSeverityFatalSetup, status.error);
  } else {
    ReportFailure(context, "MyMkdir", "Unable to create directory", path, kSeverityFatalSetup, status.error);
  }
}

void CreateDataFolders(ServerContext& context) {
  const ServerSettings settings = context.settings.current();
  for (const std::string* path :
       {&settings.quorixdatabasePath, &settings.logPath, &settings.databasePath, &settings.reportPath}) {
    if (!path->empty()) MyMkdir(context, *path);
  }
}

}  // namespace quorix::server

#include "Server/Windows/QuorixServer/config/data_folders.h"

#include "Platform/file_io.h"
#include "Server/Windows/QuorixServer/core/fatal_exit.h"
#include "Server/Windows/QuorixServer/config/server_settings.h"

namespace quorix::server {

void MyMkdir(const std::string& path) {
  const platform::FileStatus status = platform::makeFolders(path);
  if (status.ok()) return;
  if (status.code == platform::FileCode::NotAFolder) {
    ReportFailure("MyMkdir", "Invalid directory specified", path, kSeverityFatalSetup, status.error);
  } else {
    ReportFailure("MyMkdir", "Unable to create directory", path, kSeverityFatalSetup, status.error);
  }
}

void CreateDataFolders() {
  const ServerSettings settings = currentSettings();
  for (const std::string* path :
       {&settings.quorixdatabasePath, &settings.logPath, &settings.databasePath, &settings.reportPath}) {
    if (!path->empty()) MyMkdir(*path);
  }
}

}  // namespace quorix::server

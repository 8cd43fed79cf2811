// The server's folders: created at start-up when missing.
#pragma once

#include <string>

namespace quorix::server {

struct ServerContext;

// Creates every missing level of path. A level that exists but is not a
// folder, or one that cannot be created, ends the server.
void MyMkdir(ServerContext& context, const std::string& path);

// Creates QuorixdatabasePath, LogPath, DatabasePath and ReportPath, each only
// when it is set.
void CreateDataFolders(ServerContext& context);

}  // namespace quorix::server

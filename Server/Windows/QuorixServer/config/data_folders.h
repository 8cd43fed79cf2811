// The server's folders: created at start-up when missing, and found
// writable.
#pragma once

#include <string>

namespace quorix::server {

struct ServerContext;

// Creates every missing level of path. A level that exists but is not a
// folder, or one that cannot be created, ends the server.
void MyMkdir(ServerContext& context, const std::string& path);

// 0 when a file can be made in folder (one is made there and removed
// again), else the error number of the call that failed (EROFS for a
// read-only file system, EACCES for a folder the server may not write).
int folderWriteError(const std::string& folder);

// Creates QuorixdatabasePath, LogPath, DatabasePath and ReportPath, each only
// when it is set. The folders the server writes its files into (its own
// folder, the logs, the database) must take new files: one that does not,
// though it is there already, ends the server as one that cannot be made
// does, rather than have it run on with nothing it can keep.
void CreateDataFolders(ServerContext& context);

}  // namespace quorix::server

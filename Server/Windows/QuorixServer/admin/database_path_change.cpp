#include "Server/Windows/QuorixServer/admin/database_path_change.h"

#include <filesystem>
#include <mutex>

#include "Platform/file_io.h"
#include "Platform/folder_list.h"
#include "Platform/paths.h"
#include "Server/Windows/QuorixQuery/quorixquerywrapper.h"
#include "Server/Windows/QuorixServer/admin/folder_copy.h"
#include "Server/Windows/QuorixServer/config/config_file.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/machines/machine_database.h"

namespace quorix::server {

namespace {

// Every lock of a store that keeps files in the server's folder, taken in
// the server's lock order and held together.
class StoreLocks {
 public:
  explicit StoreLocks(ServerContext& context)
      : notes_(context.locks.notes),
        unsent_(context.stores.unsent),
        receipts_(context.stores.receipts),
        software_(context.locks.softwareInfo),
        machines_(context.locks.machineDatabase),
        alerts_(context.locks.alerts),
        password_(context.locks.password) {}

 private:
  std::lock_guard<std::recursive_mutex> notes_;
  std::lock_guard<std::mutex> unsent_;
  std::lock_guard<std::mutex> receipts_;
  std::lock_guard<std::recursive_mutex> software_;
  std::lock_guard<std::recursive_mutex> machines_;
  std::lock_guard<std::recursive_mutex> alerts_;
  std::lock_guard<std::recursive_mutex> password_;
};

std::string normal(const std::string& path) {
  std::string text = std::filesystem::path(path).lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// True when a is b or lies inside it.
bool within(const std::string& a, const std::string& b) {
  return a == b || (a.size() > b.size() && a.compare(0, b.size(), b) == 0 && (b == "/" || a[b.size()] == '/'));
}

bool holdsEntries(const std::string& folder) {
  std::vector<std::string> names;
  return platform::listFolderNames(folder, names).ok() && !names.empty();
}

// Where a move copies to before the copy takes its place: a hidden folder
// beside the destination, on the destination's file system.
std::string movingFolderFor(const std::string& destination) {
  const std::size_t slash = destination.find_last_of('/');
  const std::string parent = slash == 0 ? "/" : destination.substr(0, slash);
  return platform::joinPath(parent, "." + destination.substr(slash + 1) + ".moving");
}

// Copies from into the moving folder and renames the finished, synced copy
// to to (an empty folder of that name is replaced). A copy left by a move
// that was cut short is the server's own and goes first. On failure nothing
// of the copy stays and to is as it was.
bool copyIntoPlace(const std::string& from, const std::string& to, std::vector<AdminNotice>& notices) {
  const std::string moving = movingFolderFor(to);
  if (!removeOwnFolderTree(moving)) return false;
  bool placed = CopyAllFilesDir(from, moving, notices) == 1 && platform::renameFile(moving, to).ok();
  // The new name in the parent folder survives a crash.
  placed = placed && platform::syncParentFolder(to).ok();
  if (!placed) (void)removeOwnFolderTree(moving);
  return placed;
}

// Removes what the server itself keeps hidden in its folder, which the
// removal of the old folder passes over: the record writer's staging folder
// in the database folder, and the empty staging folder an older record
// writer kept beside it.
void removeOwnHiddenFolders(const std::string& serverFolder, const std::string& databasePath) {
  (void)removeRecordStaging(databasePath);
  (void)platform::removeFolder(platform::joinPath(serverFolder, ".db.staging"));
}

// The paths switch, the configuration file is rewritten and read back, and
// the query library reads the new database folder.
void switchPaths(ServerContext& context, const DatabasePaths& paths) {
  context.settings.update([&](ServerSettings& s) {
    s.quorixdatabasePath = paths.quorixdatabasePath;
    s.databasePath = paths.databasePath;
    s.logPath = paths.logPath;
  });
  CreateConfigFileIfAbsent(context, 0);
  ReadOptionsFromConfigFile(context);
  const std::string databasePath = context.settings.current().databasePath;
  if (QuorixQueryInitialize(databasePath.c_str()) != 0) {
    WriteErrorLog(context, quotedFunction("ChangeDbPathDialogProc"), "Error in loading QuorixQuery.dll", databasePath,
                  ENOMEM);
  }
}

}  // namespace

bool deriveDatabasePaths(std::string_view folder, DatabasePaths& out) {
  const std::string parent = platform::mapWindowsPath(folder);
  if (parent.empty() || parent.front() != '/') return false;
  out.quorixdatabasePath = normal(platform::joinPath(normal(parent), "quorixdb"));
  out.databasePath = out.quorixdatabasePath + "/db";
  out.logPath = out.quorixdatabasePath + "/log";
  return true;
}

PathChangeResult ChangeDatabasePath(ServerContext& context, std::string_view folder, bool move,
                                    std::vector<AdminNotice>& notices) {
  DatabasePaths paths;
  if (!deriveDatabasePaths(folder, paths)) {
    notices.push_back(stopNotice("Choose a folder by its full path"));
    return PathChangeResult::InvalidFolder;
  }
  std::string oldFolder;
  std::string oldDatabasePath;
  {
    StoreLocks locks(context);
    const ServerSettings before = context.settings.current();
    oldFolder = before.quorixdatabasePath;
    oldDatabasePath = before.databasePath;
    if (move) {
      const std::string from = normal(oldFolder);
      const std::string to = paths.quorixdatabasePath;
      if (within(to, from) || within(from, to) || within(from, movingFolderFor(to))) {
        notices.push_back(stopNotice("The database cannot move into its own folder"));
        return PathChangeResult::InsideOldFolder;
      }
      if (platform::pathKind(to) != platform::PathKind::Missing && holdsEntries(to)) {
        notices.push_back(stopNotice("The folder " + to + " already holds files"));
        return PathChangeResult::DestinationOccupied;
      }
      if (!copyIntoPlace(oldFolder, to, notices)) {
        notices.push_back(folderNotice("QuorixDatabase is not moved completely to NewLocation", "Quorix Server"));
        return PathChangeResult::NotMoved;
      }
    }
    switchPaths(context, paths);
  }
  if (move) {
    removeOwnHiddenFolders(oldFolder, oldDatabasePath);
    (void)RemoveAllFilesDir(oldFolder, notices);
  }
  notices.push_back(informationNotice("Quorix Database changed"));
  return PathChangeResult::Changed;
}

}  // namespace quorix::server

#include "Server/Windows/QuorixServer/admin/database_path_change.h"

#include <mutex>
#include <shared_mutex>

#include "Platform/files/paths.h"
#include "Server/Windows/QuorixQuery/quorixquerywrapper.h"
#include "Server/Windows/QuorixServer/config/config_file.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/server_context.h"

namespace quorix::server {

namespace {

// Every lock of a store that keeps files in the server's folder, taken in
// the server's lock order and held together.
class StoreLocks {
 public:
  explicit StoreLocks(ServerContext& context)
      : notes_(context.locks.notes),
        bodyRemovals_(context.locks.bodyRemovals),
        unsent_(context.stores.unsent),
        receipts_(context.stores.receipts),
        software_(context.locks.softwareInfo),
        machines_(context.locks.machineDatabase),
        alerts_(context.locks.alerts),
        password_(context.locks.password) {}

 private:
  std::lock_guard<std::recursive_mutex> notes_;
  std::lock_guard<std::shared_mutex> bodyRemovals_;
  std::lock_guard<std::mutex> unsent_;
  std::lock_guard<std::mutex> receipts_;
  std::lock_guard<std::recursive_mutex> software_;
  std::lock_guard<std::recursive_mutex> machines_;
  std::lock_guard<std::recursive_mutex> alerts_;
  std::lock_guard<std::recursive_mutex> password_;
};

// True when a is b or lies inside it.
bool within(const std::string& a, const std::string& b) {
  return a == b || (a.size() > b.size() && a.compare(0, b.size(), b) == 0 && (b == "/" || a[b.size()] == '/'));
}

// The paths switch, the configuration file is rewritten and read back, and
// the query library reads the new database folder.
void switchPaths(ServerContext& context, const DatabasePaths& paths, const MoveHooks& hooks = {}) {
  context.settings.update([&](ServerSettings& s) {
    s.quorixdatabasePath = paths.quorixdatabasePath;
    s.databasePath = paths.databasePath;
    s.logPath = paths.logPath;
  });
  CreateConfigFileIfAbsent(context, 0);
  hooks(MoveStep::PathsSwitched);
  ReadOptionsFromConfigFile(context);
  const std::string databasePath = context.settings.current().databasePath;
  if (QuorixQueryInitialize(databasePath.c_str()) != 0) {
    WriteErrorLog(context, quotedFunction("ChangeDbPathDialogProc"), "Error in loading QuorixQuery.dll", databasePath,
                  ENOMEM);
  }
}

// What a move cut short left, undone before a new move copies afresh: since
// that kill the server has run on the old folder, so a copy it left may be
// out of date. An old folder left by a move that switched the paths is
// deleted. False when the leftover cannot be removed.
bool undoLeftoverMove(ServerContext& context, const std::string& folder, std::vector<AdminNotice>& notices) {
  const LeftoverMove left = findLeftoverMove(folder);
  switch (left.state) {
    case LeftoverMoveState::None: return true;
    case LeftoverMoveState::Switched:
      clearMovedFrom(left.from, left.to, platform::joinPath(left.from, "db"), notices, {});
      return true;
    case LeftoverMoveState::Unfinished:
    case LeftoverMoveState::CopyFinished:
      if (!discardMove(left.from, left.to)) {
        WriteErrorLog(context, quotedFunction("ChangeDbPathDialogProc"), "Unable to remove the copy of an earlier move",
                      left.to, 0);
        return false;
      }
      WriteMsgLog(context, EventLog::Server, "ChangeDbPathDialogProc",
                  "The move of the server folder to " + left.to + " that was cut short is undone");
      return true;
  }
  return true;
}

// Copies from to `to` and puts the copy in place, journal first. On failure
// nothing of the copy stays, and from is as it was.
bool copyIntoPlace(const std::string& from, const std::string& to, std::vector<AdminNotice>& notices,
                   const MoveHooks& hooks) {
  if (!writeMoveJournal(from, to)) return false;
  hooks(MoveStep::JournalWritten);
  if (copyForMove(from, to, notices, hooks) && placeMovedCopy(to, hooks)) return true;
  (void)discardMove(from, to);
  return false;
}

}  // namespace

namespace {

// What a control character is called in a box.
std::string controlCharacterName(char c) {
  switch (c) {
    case '\r': return "a carriage return";
    case '\n': return "a line feed";
    case '\t': return "a tab";
    case '\x7F': return "a delete character";
    default: {
      static constexpr char kDigits[] = "0123456789ABCDEF";
      const auto byte = static_cast<unsigned char>(c);
      return std::string("the control character 0x") + kDigits[byte >> 4] + kDigits[byte & 0x0F];
    }
  }
}

}  // namespace

std::optional<PathChangeResult> refuseDatabaseFolder(std::string_view folder, std::vector<AdminNotice>& notices) {
  // The folder as given, then the paths written for it (a drive letter
  // lands under the data root).
  DatabasePaths paths;
  const bool derived = deriveDatabasePaths(folder, paths);
  std::vector<std::string_view> written = {folder};
  if (derived) written.insert(written.end(), {paths.quorixdatabasePath, paths.databasePath, paths.logPath});
  for (const std::string_view path : written) {
    if (const std::optional<char> control = controlCharacterIn(path)) {
      notices.push_back(stopNotice("The folder \"" + escapeControlCharacters(path) +
                                   "\" cannot hold the database: its name holds " + controlCharacterName(*control) +
                                   ". Choose a folder whose name has none."));
      return PathChangeResult::ControlCharacter;
    }
  }
  if (!derived) {
    notices.push_back(stopNotice("Choose a folder by its full path"));
    return PathChangeResult::InvalidFolder;
  }
  return std::nullopt;
}

bool deriveDatabasePaths(std::string_view folder, DatabasePaths& out) {
  const std::string parent = platform::mapWindowsPath(folder);
  if (parent.empty() || parent.front() != '/') return false;
  out.quorixdatabasePath = normalFolderPath(platform::joinPath(normalFolderPath(parent), "quorixdb"));
  out.databasePath = out.quorixdatabasePath + "/db";
  out.logPath = out.quorixdatabasePath + "/log";
  return true;
}

PathChangeResult ChangeDatabasePath(ServerContext& context, std::string_view folder, bool move,
                                    std::vector<AdminNotice>& notices, const MoveHooks& hooks) {
  if (const std::optional<PathChangeResult> refused = refuseDatabaseFolder(folder, notices)) return *refused;
  DatabasePaths paths;
  (void)deriveDatabasePaths(folder, paths);
  std::string oldFolder;
  std::string oldDatabasePath;
  {
    StoreLocks locks(context);
    const ServerSettings before = context.settings.current();
    oldFolder = normalFolderPath(before.quorixdatabasePath);
    oldDatabasePath = before.databasePath;
    if (move) {
      const std::string& from = oldFolder;
      const std::string& to = paths.quorixdatabasePath;
      if (within(to, from) || within(from, to) || within(from, moveStageFor(to))) {
        notices.push_back(stopNotice("The database cannot move into its own folder"));
        return PathChangeResult::InsideOldFolder;
      }
      if (!undoLeftoverMove(context, from, notices)) {
        notices.push_back(folderNotice("QuorixDatabase is not moved completely to NewLocation", "Quorix Server"));
        return PathChangeResult::NotMoved;
      }
      // A copy of this folder that an earlier move finished but never put
      // to use, and whose journal is gone, is out of date: it goes.
      if (!moveDestinationIsFree(to) && holdsFinishedCopyOf(to, from)) (void)discardMove(from, to);
      if (!moveDestinationIsFree(to)) {
        notices.push_back(stopNotice("The folder " + to + " already holds files"));
        return PathChangeResult::DestinationOccupied;
      }
      if (!copyIntoPlace(from, to, notices, hooks)) {
        notices.push_back(folderNotice("QuorixDatabase is not moved completely to NewLocation", "Quorix Server"));
        return PathChangeResult::NotMoved;
      }
    }
    switchPaths(context, paths, hooks);
  }
  if (move) clearMovedFrom(oldFolder, paths.quorixdatabasePath, oldDatabasePath, notices, hooks);
  notices.push_back(informationNotice("Quorix Database changed"));
  return PathChangeResult::Changed;
}

void FinishInterruptedMove(ServerContext& context) {
  const LeftoverMove left = findLeftoverMove(context.settings.current().quorixdatabasePath);
  std::vector<AdminNotice> notices;
  std::string outcome;
  switch (left.state) {
    case LeftoverMoveState::None: return;
    case LeftoverMoveState::Switched:
      clearMovedFrom(left.from, left.to, platform::joinPath(left.from, "db"), notices, {});
      outcome = "The move of the server folder from " + left.from + " to " + left.to + " is finished";
      break;
    case LeftoverMoveState::CopyFinished: {
      // Nothing has run on the old folder since the kill: its finished copy
      // is as new as the folder itself, and the move goes on.
      DatabasePaths paths;
      const std::size_t slash = left.to.find_last_of('/');
      if (placeMovedCopy(left.to, {}) && deriveDatabasePaths(left.to.substr(0, slash == 0 ? 1 : slash), paths) &&
          paths.quorixdatabasePath == left.to) {
        switchPaths(context, paths);
        clearMovedFrom(left.from, left.to, platform::joinPath(left.from, "db"), notices, {});
        outcome = "The move of the server folder from " + left.from + " to " + left.to + " is finished";
        break;
      }
      [[fallthrough]];
    }
    case LeftoverMoveState::Unfinished:
      outcome = discardMove(left.from, left.to)
                    ? "The move of the server folder to " + left.to + " that was cut short is undone"
                    : "The move of the server folder to " + left.to + " that was cut short cannot be undone";
      break;
  }
  for (const AdminNotice& notice : notices) {
    WriteErrorLog(context, quotedFunction("FinishInterruptedMove"), notice.text, left.from, 0);
  }
  WriteMsgLog(context, EventLog::Server, "StartServer", outcome);
}

}  // namespace quorix::server

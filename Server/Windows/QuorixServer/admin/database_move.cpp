#include "Server/Windows/QuorixServer/admin/database_move.h"

#include <filesystem>
#include <optional>
#include <span>

#include "Platform/files/file_io.h"
#include "Platform/files/folder_list.h"
#include "Platform/files/paths.h"
#include "Server/Windows/QuorixServer/admin/folder_copy.h"
#include "Server/Windows/QuorixServer/machines/machine_database.h"

namespace quorix::server {

namespace {

constexpr const char* kJournalName = ".quorixdb.moving-to";
constexpr const char* kMarkName = ".quorixdb.moved-from";
// A fresh volume's folder for what its check finds; it stays where it is.
constexpr const char* kVolumeLostAndFound = "lost+found";
constexpr std::size_t kPathFileCap = 4096;

std::string parentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string stageName(const std::string& to) { return "." + to.substr(to.find_last_of('/') + 1) + ".moving"; }
std::string stageBeside(const std::string& to) { return platform::joinPath(parentOf(to), stageName(to)); }
std::string stageInside(const std::string& to) { return platform::joinPath(to, stageName(to)); }

// A folder path written into one of the move's files, on a line of its own.
// The move goes on only once the file's name is on the disk too: what a
// crash leaves is read back from these files.
bool writePathFile(const std::string& path, const std::string& folder) {
  const std::string line = folder + "\n";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(line.data());
  platform::ReplaceOptions options;
  options.mode = 0600;
  platform::FileStatus folderSync;
  return platform::replaceFileAtomically(path, std::span<const std::uint8_t>(bytes, line.size()), options, nullptr,
                                         &folderSync)
             .ok() &&
         folderSync.ok();
}

std::optional<std::string> readPathFile(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  if (!platform::readWholeFile(path, kPathFileCap, bytes).ok()) return std::nullopt;
  return readMovePathText(bytes);
}

bool markNames(const std::string& folder, const std::string& from) {
  const std::optional<std::string> source = readPathFile(platform::joinPath(folder, kMarkName));
  return source && *source == normalFolderPath(from);
}

// What belongs to the volume rather than to the server when the folder is
// a volume's root: it is neither copied nor removed.
std::vector<std::string> volumeOwnNames(const std::string& folder) {
  if (!platform::isMountPoint(folder)) return {};
  return {kVolumeLostAndFound};
}

bool removeIfThere(const std::string& path) {
  const platform::FileStatus removed = platform::removeFile(path);
  return removed.ok() || removed.code == platform::FileCode::NotFound;
}

// The names of folder, but for the ones kept.
std::vector<std::string> namesBut(const std::string& folder, const std::vector<std::string>& kept) {
  std::vector<std::string> names;
  (void)platform::listFolderNames(folder, names);
  std::erase_if(names, [&](const std::string& name) {
    for (const std::string& keep : kept) {
      if (name == keep) return true;
    }
    return false;
  });
  return names;
}

// Moves every entry of a stage inside the mount point `to` into it, the mark
// last, and removes the emptied stage.
bool placeFromInside(const std::string& to, const MoveHooks& hooks) {
  const std::string stage = stageInside(to);
  platform::FileInfo bits;
  // The mount point takes the old folder's permission bits, as a renamed
  // copy would have them.
  if (!platform::pathInfo(stage, bits).ok() || !platform::setPermissions(to, bits.permissions).ok()) return false;
  for (const std::string& name : namesBut(stage, {kMarkName})) {
    if (!platform::renameWithoutReplacing(platform::joinPath(stage, name), platform::joinPath(to, name)).ok()) {
      return false;
    }
    hooks(MoveStep::EntryPlaced);
  }
  // Every entry's new name is on disk before the mark says the copy is placed.
  if (!platform::syncFolder(to).ok()) return false;
  if (!platform::renameWithoutReplacing(platform::joinPath(stage, kMarkName), platform::joinPath(to, kMarkName)).ok() ||
      !platform::syncFolder(to).ok()) {
    return false;
  }
  return platform::removeFolder(stage).ok() && platform::syncFolder(to).ok();
}

// Removes a stage: its mark first, so that a kill in the middle leaves an
// unfinished copy, never a finished one with parts missing.
bool removeStage(const std::string& stage) {
  if (platform::pathKind(stage) == platform::PathKind::Missing) return true;
  return removeIfThere(platform::joinPath(stage, kMarkName)) && platform::syncFolder(stage).ok() &&
         removeOwnFolderTree(stage);
}

// Moves a placed copy back into its stage (the reverse of its placement,
// the mark first), so that the copy is whole in one place, or marked as
// finished, at every moment.
bool unplace(const std::string& to) {
  if (!platform::isMountPoint(to)) {
    const std::string stage = stageBeside(to);
    return removeStage(stage) && platform::renameWithoutReplacing(to, stage).ok() &&
           platform::syncParentFolder(stage).ok();
  }
  const std::string stage = stageInside(to);
  if (platform::pathKind(platform::joinPath(to, kMarkName)) == platform::PathKind::File &&
      (!platform::makeFolder(stage, 0700).ok() ||
       !platform::renameWithoutReplacing(platform::joinPath(to, kMarkName), platform::joinPath(stage, kMarkName))
            .ok() ||
       !platform::syncFolder(to).ok())) {
    return false;
  }
  for (const std::string& name : namesBut(to, {stageName(to), kVolumeLostAndFound})) {
    if (!platform::renameWithoutReplacing(platform::joinPath(to, name), platform::joinPath(stage, name)).ok()) {
      return false;
    }
  }
  return platform::syncFolder(to).ok();
}

// The server's own hidden folders, which the removal of a folder passes
// over: the record writer's staging folder in the database folder, and the
// empty staging folder an older record writer kept beside it.
void removeOwnHiddenFolders(const std::string& serverFolder, const std::string& databasePath) {
  (void)removeRecordStaging(databasePath);
  (void)platform::removeFolder(platform::joinPath(serverFolder, ".db.staging"));
}

}  // namespace

std::string normalFolderPath(const std::string& path) {
  std::string text = std::filesystem::path(path).lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

std::optional<std::string> readMovePathText(std::span<const std::uint8_t> bytes) {
  std::string text(bytes.begin(), bytes.end());
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (!text.empty() && text.back() == '\r') text.pop_back();
  if (text.empty() || text.front() != '/') return std::nullopt;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return std::nullopt;
  }
  return normalFolderPath(text);
}

std::string moveStageFor(const std::string& to) {
  return platform::isMountPoint(to) ? stageInside(to) : stageBeside(to);
}

bool moveDestinationIsFree(const std::string& to) {
  const platform::PathKind kind = platform::pathKind(to);
  if (kind == platform::PathKind::Missing) return true;
  if (kind != platform::PathKind::Folder) return false;
  std::vector<std::string> kept = {stageName(to)};
  if (platform::isMountPoint(to)) kept.push_back(kVolumeLostAndFound);
  return namesBut(to, kept).empty();
}

bool writeMoveJournal(const std::string& from, const std::string& to) {
  return writePathFile(platform::joinPath(from, kJournalName), normalFolderPath(to));
}

bool copyForMove(const std::string& from, const std::string& to, std::vector<AdminNotice>& notices,
                 const MoveHooks& hooks) {
  const std::string stage = moveStageFor(to);
  // A stage without a journal naming it is a copy the server left unfinished.
  if (!removeStage(stage)) return false;
  const bool copied = CopyAllFilesDir(from, stage, notices, volumeOwnNames(from)) == 1 &&
                      writePathFile(platform::joinPath(stage, kMarkName), normalFolderPath(from));
  if (!copied) {
    (void)removeStage(stage);
    return false;
  }
  hooks(MoveStep::CopyMarked);
  return true;
}

bool placeMovedCopy(const std::string& to, const MoveHooks& hooks) {
  const std::string inside = stageInside(to);
  if (platform::pathKind(platform::joinPath(to, kMarkName)) == platform::PathKind::File) {
    // Placed already; a kill may have left the emptied stage inside.
    const platform::FileStatus removed = platform::removeFolder(inside);
    if (!removed.ok() && removed.code != platform::FileCode::NotFound) return false;
  } else if (platform::isMountPoint(to)) {
    if (platform::pathKind(platform::joinPath(inside, kMarkName)) != platform::PathKind::File ||
        !placeFromInside(to, hooks)) {
      return false;
    }
  } else {
    const std::string beside = stageBeside(to);
    // The rename replaces an empty folder of that name, and nothing else.
    if (platform::pathKind(platform::joinPath(beside, kMarkName)) != platform::PathKind::File ||
        !moveDestinationIsFree(to) || !platform::renameFile(beside, to).ok() || !platform::syncParentFolder(to).ok()) {
      return false;
    }
  }
  hooks(MoveStep::CopyPlaced);
  return true;
}

void clearMovedFrom(const std::string& from, const std::string& to, const std::string& fromDatabasePath,
                    std::vector<AdminNotice>& notices, const MoveHooks& hooks) {
  const std::string journal = platform::joinPath(from, kJournalName);
  const std::optional<std::string> destination = readPathFile(journal);
  if (destination && *destination == normalFolderPath(to)) {
    removeOwnHiddenFolders(from, fromDatabasePath);
    // Its own removal of the folder fails while the journal is there.
    (void)RemoveAllFilesDir(from, notices, volumeOwnNames(from));
    hooks(MoveStep::OldFolderEmptied);
    if (removeIfThere(journal)) (void)platform::removeFolder(from);
    hooks(MoveStep::OldFolderRemoved);
  }
  if (removeIfThere(platform::joinPath(to, kMarkName))) (void)platform::syncFolder(to);
  hooks(MoveStep::MarkRemoved);
}

bool discardMove(const std::string& from, const std::string& to) {
  // While the stage inside a mount point holds the mark, every other entry
  // of the mount point was placed from it.
  const bool placed = markNames(to, from) || (platform::isMountPoint(to) && markNames(stageInside(to), from));
  if (placed && !unplace(to)) return false;
  const bool gone = removeStage(stageBeside(to)) && removeStage(stageInside(to));
  return gone && removeIfThere(platform::joinPath(from, kJournalName)) && platform::syncFolder(from).ok();
}

bool holdsFinishedCopyOf(const std::string& to, const std::string& from) {
  return markNames(to, from) || markNames(stageBeside(to), from) || markNames(stageInside(to), from);
}

LeftoverMove findLeftoverMove(const std::string& serverFolder) {
  const std::string folder = normalFolderPath(serverFolder);
  if (const std::optional<std::string> from = readPathFile(platform::joinPath(folder, kMarkName))) {
    return {LeftoverMoveState::Switched, *from, folder};
  }
  if (const std::optional<std::string> to = readPathFile(platform::joinPath(folder, kJournalName))) {
    const LeftoverMoveState state =
        holdsFinishedCopyOf(*to, folder) ? LeftoverMoveState::CopyFinished : LeftoverMoveState::Unfinished;
    return {state, folder, *to};
  }
  return {};
}

}  // namespace quorix::server

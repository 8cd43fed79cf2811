// The files of a move of the server's folder, laid out so that a kill at
// any moment loses nothing and leaves what the next start or move needs to
// finish the move or undo it.
//
// Names (all hidden, so that the folder operations pass them over):
//   <old>/.quorixdb.moving-to   the journal: the destination, written
//                               before the copy starts
//   <stage>                     the copy while it is made, on the
//                               destination's file system: beside the
//                               destination (<parent>/.quorixdb.moving), or
//                               inside it (<destination>/.quorixdb.moving)
//                               when the destination is a mount point,
//                               which nothing can be renamed onto
//   <copy>/.quorixdb.moved-from the mark of a finished copy: the old
//                               folder; written once the copy is complete
//                               and synced
//
// States of a move, in order (each reached only once the one before is on
// disk):
//   Begun     the journal is written
//   Copied    the stage is complete and holds the mark
//   Placed    the copy is the destination: the stage renamed to it, or its
//             entries moved into the mount point, the mark last, and the
//             emptied stage removed
//   Switched  qxserver.conf names the destination (the caller's step)
//   Cleared   the old folder is deleted, its journal last; then the mark
//             goes
// So the journal sits in the folder qxserver.conf names until the paths
// switch, and the mark in it from then until the old folder is gone:
// findLeftoverMove tells from the named folder alone how far a move got.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Server/Windows/QuorixServer/admin/admin_notice.h"

namespace quorix::server {

// The points a move passes, for tests that end it there.
enum class MoveStep {
  JournalWritten,
  CopyMarked,
  EntryPlaced,  // one entry of a stage inside a mount point moved into it
  CopyPlaced,
  PathsSwitched,
  OldFolderEmptied,
  OldFolderRemoved,
  MarkRemoved,
};

struct MoveHooks {
  // Called as each step is reached (on disk); none unless set.
  std::function<void(MoveStep)> reached;
  void operator()(MoveStep step) const {
    if (reached) reached(step);
  }
};

// The folder path without "." and ".." steps, doubled or final slashes.
std::string normalFolderPath(const std::string& path);

// The folder that the bytes of a journal or a mark name: one line (its line
// end may follow) holding an absolute path, returned in its normal form.
// Nothing for anything else: an empty or relative path, a second line, a
// NUL or another control character, so that a damaged file never names a
// folder the move would act on.
std::optional<std::string> readMovePathText(std::span<const std::uint8_t> bytes);

// Where the copy for a move to `to` is made.
std::string moveStageFor(const std::string& to);

// True when `to` holds nothing that a move could overwrite: it is missing,
// or holds no entries but a stage of a move, and "lost+found" when it is a
// mount point (a fresh volume has one).
bool moveDestinationIsFree(const std::string& to);

// Begun: writes the journal into from. False when it cannot be written.
bool writeMoveJournal(const std::string& from, const std::string& to);

// Copied: copies from into the stage of `to` (a stage left by an earlier
// move goes first) and marks the finished copy. On failure the stage is
// removed and false returned; notices get the copy's boxes.
bool copyForMove(const std::string& from, const std::string& to, std::vector<AdminNotice>& notices,
                 const MoveHooks& hooks);

// Placed: puts the marked stage in place at `to` (also one whose placement
// a kill cut short). False when it cannot; what was placed then stays for
// discardMove.
bool placeMovedCopy(const std::string& to, const MoveHooks& hooks);

// Cleared: deletes from, whose journal must name `to` (the server's own
// hidden folders in it and the staging folder of its database folder
// included, the journal last), then the mark in `to`. A from without that
// journal is left as it is. notices get the removal's boxes.
void clearMovedFrom(const std::string& from, const std::string& to, const std::string& fromDatabasePath,
                    std::vector<AdminNotice>& notices, const MoveHooks& hooks);

// Undoes a move from `from` to `to` that did not switch the paths: a copy
// placed at `to` (only one whose mark names from: the whole folder, or, in
// a mount point, every entry but the stage and lost+found) goes back into
// its stage, the stages are removed (each mark first), then the journal.
// True when nothing of the move is left; a kill in the middle leaves a
// state findLeftoverMove reads again.
bool discardMove(const std::string& from, const std::string& to);

enum class LeftoverMoveState {
  None,          // nothing of a move is left in the folder
  Unfinished,    // its journal, no finished copy: the move is undone
  CopyFinished,  // its journal and a finished copy (staged or placed): the move can be completed
  Switched,      // it is a move's destination, holding the mark: the old folder is left to clear
};

struct LeftoverMove {
  LeftoverMoveState state = LeftoverMoveState::None;
  std::string from;
  std::string to;
};

// How far a move to or from the server's folder got.
LeftoverMove findLeftoverMove(const std::string& serverFolder);

// True when `to` holds a copy of from marked as finished, placed or not
// (the copy of an earlier move that did not switch the paths).
bool holdsFinishedCopyOf(const std::string& to, const std::string& from);

}  // namespace quorix::server

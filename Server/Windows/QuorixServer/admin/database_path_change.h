// The change of the database path from the tray's "Change Database Path"
// dialog and the control tool: the server's own folder moves under another
// parent folder, optionally with its whole content.
//
// From a parent folder F the new paths are F/quorixdb (QuorixdatabasePath),
// F/quorixdb/db (DatabasePath) and F/quorixdb/log (LogPath). A move writes
// its journal into the old folder, copies the old folder onto the
// destination's file system (F/.quorixdb.moving, or inside F/quorixdb when
// that is a mount point), marks the finished and synced copy, puts it in
// place, switches the paths and deletes the old folder (database_move.h).
// A move cut short by a kill is finished by the next start when its copy
// was finished, and undone otherwise; a move that finds such a leftover
// undoes it before it copies afresh: a retry is never refused.
//
// Invariants:
//   - the stores' locks (notes, the two note stores, the licence table, the
//     machine database, the alert settings, the password file) are held
//     from before the copy until the new paths are in force, so no store
//     changes a file that is being copied, and none writes to the old folder
//     after its copy;
//   - the paths change only after a complete copy; a failed copy keeps the
//     old paths and the configuration file as they were and removes what it
//     had copied; the copies keep their originals' permission bits;
//   - no path that holds a control character is taken: qxserver.conf and
//     the journal keep a path on a line of their own, where it would not
//     read back as written, and the next start would use another folder;
//   - a move never copies into the old folder itself, into a folder inside
//     it or into a folder that holds it, nor into a folder that already
//     holds files (an empty mount point's lost+found aside); the copy is
//     whole at every moment, in its stage or in place;
//   - the configuration file keeps every line but the three path lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Server/Windows/QuorixServer/admin/admin_notice.h"
#include "Server/Windows/QuorixServer/admin/database_move.h"

namespace quorix::server {

struct ServerContext;

struct DatabasePaths {
  std::string quorixdatabasePath;  // F/quorixdb
  std::string databasePath;        // F/quorixdb/db
  std::string logPath;             // F/quorixdb/log
};

// The paths below parent folder F (either separator; a drive letter lands
// under the data root). False for an empty or relative folder.
bool deriveDatabasePaths(std::string_view folder, DatabasePaths& out);

enum class PathChangeResult {
  Changed,              // the new paths are in force and in the configuration file
  NotMoved,             // the copy failed: the old paths stay
  InvalidFolder,        // no absolute folder given: nothing changed
  ControlCharacter,     // the folder's name holds a control character: nothing changed
  InsideOldFolder,      // a move into, within or around the old folder: nothing changed
  DestinationOccupied,  // a move into a folder that already holds files: nothing changed
};

// Whether folder can be the parent of the server's folder: an absolute
// path that, like the three paths derived from it, holds no control
// character (a carriage return, a line feed, a tab, any other below 0x20,
// or DEL). Nothing when it can; otherwise the refusal, and notices gets
// the box that says why. The dialog asks before its question.
std::optional<PathChangeResult> refuseDatabaseFolder(std::string_view folder, std::vector<AdminNotice>& notices);

// The dialog's "Change Path" (after its question, whose answer is move).
// A folder that refuseDatabaseFolder refuses changes nothing.
// Changed: the old folder was copied (when move) and deleted, the paths
// switched, the configuration file rewritten and read back (which reads, or
// creates, the new folder's preferences), and the query library pointed at
// the new database folder. notices gets every box to show, the last one
// telling the outcome.
// hooks: the steps of the move, for tests.
PathChangeResult ChangeDatabasePath(ServerContext& context, std::string_view folder, bool move,
                                    std::vector<AdminNotice>& notices, const MoveHooks& hooks = {});

// At start-up, once the configuration is read: a move that a kill cut
// short is finished (its copy was finished: the copy is put in place, the
// paths switched and the configuration rewritten, the old folder deleted)
// or undone (its copy was not: what it copied is removed), and server.log
// says which. Nothing happens when no move was cut short.
void FinishInterruptedMove(ServerContext& context);

}  // namespace quorix::server

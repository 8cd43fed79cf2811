// Where the programs keep their files on Linux.
//
//   system directory   the files a Windows program kept in the Windows
//                      directory (e.g. qxserver.conf): /etc/quorix as root,
//                      else $XDG_CONFIG_HOME/quorix/system
//   data root          where default data folders such as c:\quorixdb go:
//                      /var/lib/quorix as root, else $XDG_DATA_HOME/quorix
//   run-time directory lock files of single-instance programs: /run/quorix as
//                      root, else $XDG_RUNTIME_DIR/quorix or /tmp/quorix-<uid>
//
// Test hooks: in-process tests call setPathRootsForTesting(); tests that start
// a program set the environment variables QUORIX_SYSTEM_DIR, QUORIX_DATA_ROOT
// and QUORIX_RUNTIME_DIR, which only this layer reads. The programs read the
// environment only through environmentValue, here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorix::platform {

struct PathRoots {
  std::string systemDirectory;
  std::string dataRoot;
  std::string runtimeDirectory;
};

// The value of an environment variable of this process; empty when unset.
std::string environmentValue(const std::string& name);

std::string systemDirectory();
std::string dataRoot();
std::string runtimeDirectory();
// $TMPDIR or /tmp.
std::string tempDirectory();

// True while the roots are redirected for tests (in process or through the
// environment). The clock and the system's time zone are then never changed,
// so a program under test cannot touch the machine it runs on.
bool pathRootsRedirectedForTesting();

// Replaces the roots for this process until cleared (tests only).
void setPathRootsForTesting(const PathRoots& roots);
void clearPathRootsForTesting();

// Turns a path as the system's files and peers write it into a Linux path:
// either separator is accepted; a drive-letter path ("c:\quorixdb\db") lands
// under the data root ("<data root>/quorixdb/db"); other paths keep their
// form with "/" as separator. An empty text stays empty.
std::string mapWindowsPath(std::string_view path);

// Joins a folder and a name with exactly one "/" between them; an empty
// folder gives the name alone (a path relative to the current directory).
std::string joinPath(std::string_view folder, std::string_view name);

}  // namespace quorix::platform

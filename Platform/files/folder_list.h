// The only folder listing of the programs: the names in one folder, "." and
// ".." left out, in the order the file system gives them (callers that show
// or compare a list sort it themselves).
#pragma once

#include <string>
#include <vector>

#include "Platform/files/file_io.h"

namespace quorix::platform {

struct FolderEntry {
  std::string name;
  // What the listing says the entry is, without following a symbolic link;
  // Other for links and special files. Callers that must be sure examine
  // the path (entryKind), since the entry may change after the listing.
  PathKind kind = PathKind::Other;
};

// Lists folder into out (replacing its contents). NotFound, NotAFolder or
// the errno of opendir/readdir; out is left empty on failure.
FileStatus listFolder(const std::string& folder, std::vector<FolderEntry>& out);
// The names only.
FileStatus listFolderNames(const std::string& folder, std::vector<std::string>& out);

}  // namespace quorix::platform

// The two recursive folder operations of the database-path change: a copy
// of a folder's whole content and the removal of a folder with its
// content. Names that begin with "." are passed over by both. Each failure
// that has a box adds its notice (their captions are the operations' own,
// "Quorix Server" or "QuorixServer", without an owner).
#pragma once

#include <string>
#include <vector>

#include "Server/Windows/QuorixServer/admin/admin_notice.h"

namespace quorix::server {

// Copies every file and folder of source into destination (made when
// missing). Each copy keeps the permission bits of its original, and is on
// disk when the call returns: every file and every folder is synced once
// its content is written. 1 when everything was copied; 0 when the source
// is missing, cannot be listed, holds an entry that is neither a file nor a
// folder (nor a link to a file), or a file cannot be read or written. What
// was copied before a failure stays: the caller removes it.
// Entries of source named in passedOver (at its top only) are passed over
// as well.
int CopyAllFilesDir(const std::string& source, const std::string& destination, std::vector<AdminNotice>& notices,
                    const std::vector<std::string>& passedOver = {});

// Removes folder and everything in it. 1 when the folder is gone; 0 when
// it cannot be listed, an entry cannot be examined or removed, or the
// folder itself stays (entries beginning with "." keep it).
// Entries named in kept (at the folder's top only) stay, and so does the
// folder then.
int RemoveAllFilesDir(const std::string& folder, std::vector<AdminNotice>& notices,
                      const std::vector<std::string>& kept = {});

// Removes a folder the server made itself (a copy it left unfinished) with
// everything in it, hidden names included, without any box. True when it
// is gone or was never there.
bool removeOwnFolderTree(const std::string& folder);

}  // namespace quorix::server

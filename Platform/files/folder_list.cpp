#include "Platform/files/folder_list.h"

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

namespace quorix::platform {

namespace {

// Closes the folder stream on every way out.
class FolderStream {
 public:
  explicit FolderStream(const std::string& folder) : dir_(::opendir(folder.c_str())) {}
  ~FolderStream() {
    if (dir_) ::closedir(dir_);
  }
  FolderStream(const FolderStream&) = delete;
  FolderStream& operator=(const FolderStream&) = delete;
  DIR* get() const { return dir_; }

 private:
  DIR* dir_;
};

// The entry's kind from the listing; an unknown type is looked up without
// following a link.
PathKind listedKind(const std::string& folder, const dirent& entry) {
  switch (entry.d_type) {
    case DT_REG: return PathKind::File;
    case DT_DIR: return PathKind::Folder;
    case DT_UNKNOWN: {
      const PathKind kind = entryKind(folder + "/" + entry.d_name);
      return kind == PathKind::Missing ? PathKind::Other : kind;
    }
    default: return PathKind::Other;
  }
}

}  // namespace

FileStatus listFolder(const std::string& folder, std::vector<FolderEntry>& out) {
  out.clear();
  FolderStream stream(folder);
  if (!stream.get()) return FileStatus::fromErrno(errno);
  std::vector<FolderEntry> entries;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(stream.get());
    if (!entry) {
      if (errno != 0) return FileStatus::fromErrno(errno);
      break;
    }
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    entries.push_back({name, listedKind(folder, *entry)});
  }
  out = std::move(entries);
  return {};
}

FileStatus listFolderNames(const std::string& folder, std::vector<std::string>& out) {
  out.clear();
  std::vector<FolderEntry> entries;
  const FileStatus status = listFolder(folder, entries);
  if (!status.ok()) return status;
  out.reserve(entries.size());
  for (FolderEntry& entry : entries) out.push_back(std::move(entry.name));
  return {};
}

}  // namespace quorix::platform

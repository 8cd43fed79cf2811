#include "Server/Windows/QuorixServer/admin/folder_copy.h"

#include "Platform/files/file_io.h"
#include "Platform/files/folder_list.h"
#include "Platform/files/paths.h"

namespace quorix::server {

namespace {

constexpr const char* kQuorixServerCaption = "Quorix Server";
constexpr std::size_t kCopyChunk = 1 << 20;

enum class FileCopy { Copied, SourceUnreadable, DestinationUnwritable };

// Copies one file in pieces, so that a large body file needs no buffer of
// its size, with the original's permission bits. The copy is synced before
// it counts.
FileCopy copyFile(const std::string& source, const std::string& destination) {
  platform::File in;
  if (!platform::openFile(source, platform::OpenMode::Read, in).ok()) return FileCopy::SourceUnreadable;
  platform::FileInfo original;
  if (!in.info(original).ok()) return FileCopy::SourceUnreadable;
  platform::File out;
  // Its bits are set outright: the process's umask must not narrow them.
  if (!platform::openFile(destination, platform::OpenMode::WriteEmptied, out, 0600).ok() ||
      !platform::setPermissions(destination, original.permissions).ok()) {
    return FileCopy::DestinationUnwritable;
  }
  std::vector<std::uint8_t> chunk(kCopyChunk);
  std::uint64_t offset = 0;
  for (;;) {
    std::size_t got = 0;
    if (!in.readUpTo(offset, chunk.data(), chunk.size(), got).ok()) return FileCopy::SourceUnreadable;
    if (got == 0) break;
    if (!out.writeAll(chunk.data(), got).ok()) return FileCopy::DestinationUnwritable;
    offset += got;
  }
  if (!out.sync().ok() || !out.close().ok()) return FileCopy::DestinationUnwritable;
  return FileCopy::Copied;
}

bool hidden(const std::string& name) { return !name.empty() && name.front() == '.'; }

bool named(const std::string& name, const std::vector<std::string>& names) {
  for (const std::string& each : names) {
    if (name == each) return true;
  }
  return false;
}

}  // namespace

int CopyAllFilesDir(const std::string& source, const std::string& destination, std::vector<AdminNotice>& notices,
                    const std::vector<std::string>& passedOver) {
  platform::FileInfo original;
  if (platform::pathKind(source) != platform::PathKind::Folder || !platform::pathInfo(source, original).ok()) return 0;
  if (platform::pathKind(destination) == platform::PathKind::Missing && !platform::makeFolders(destination).ok()) {
    return 0;
  }
  std::vector<platform::FolderEntry> entries;
  if (!platform::listFolder(source, entries).ok()) {
    notices.push_back(folderNotice("CopyAllFilesDir : cant get the dir path", kQuorixServerCaption));
    return 0;
  }
  for (const platform::FolderEntry& entry : entries) {
    if (hidden(entry.name) || named(entry.name, passedOver)) continue;
    const std::string from = platform::joinPath(source, entry.name);
    const std::string to = platform::joinPath(destination, entry.name);
    // A link counts as what it names: a file is copied, anything else fails the copy.
    const platform::PathKind kind = entry.kind == platform::PathKind::Other ? platform::pathKind(from) : entry.kind;
    if (kind == platform::PathKind::Folder && entry.kind == platform::PathKind::Folder) {
      if (CopyAllFilesDir(from, to, notices) == 0) return 0;
      continue;
    }
    if (kind != platform::PathKind::File) return 0;
    switch (copyFile(from, to)) {
      case FileCopy::Copied: break;
      case FileCopy::SourceUnreadable: return 0;
      case FileCopy::DestinationUnwritable:
        notices.push_back(folderNotice("CopyAllFilesDir: Can't creat Prj File", "QuorixServer"));
        return 0;
    }
  }
  // The folder takes its original's bits once it is filled (bits that
  // forbid writing would otherwise stop the copy), and the names of the
  // copies, as well as their content, survive a crash.
  if (!platform::setPermissions(destination, original.permissions).ok()) return 0;
  return platform::syncFolder(destination).ok() ? 1 : 0;
}

int RemoveAllFilesDir(const std::string& folder, std::vector<AdminNotice>& notices,
                      const std::vector<std::string>& kept) {
  std::vector<platform::FolderEntry> entries;
  if (!platform::listFolder(folder, entries).ok()) {
    notices.push_back(folderNotice("Unable to get the dir path", kQuorixServerCaption));
    return 0;
  }
  int result = 1;
  for (const platform::FolderEntry& entry : entries) {
    if (hidden(entry.name) || named(entry.name, kept)) continue;
    const std::string path = platform::joinPath(folder, entry.name);
    int error = 0;
    const platform::PathKind kind = platform::entryKind(path, &error);
    if (kind == platform::PathKind::Missing) {
      notices.push_back(folderNotice("cant stat file", kQuorixServerCaption));
      return 0;
    }
    if (kind == platform::PathKind::Folder) {
      if (RemoveAllFilesDir(path, notices) == 0) result = 0;
    } else if (!platform::removeFile(path).ok()) {
      return 0;
    }
  }
  return platform::removeFolder(folder).ok() ? result : 0;
}

bool removeOwnFolderTree(const std::string& folder) {
  std::vector<platform::FolderEntry> entries;
  const platform::FileStatus listed = platform::listFolder(folder, entries);
  if (listed.code == platform::FileCode::NotFound) return true;
  if (!listed.ok()) return false;
  for (const platform::FolderEntry& entry : entries) {
    const std::string path = platform::joinPath(folder, entry.name);
    // A link is removed itself, never what it names.
    if (platform::entryKind(path) == platform::PathKind::Folder) {
      if (!removeOwnFolderTree(path)) return false;
    } else if (const platform::FileStatus removed = platform::removeFile(path);
               !removed.ok() && removed.code != platform::FileCode::NotFound) {
      return false;
    }
  }
  const platform::FileStatus removed = platform::removeFolder(folder);
  return removed.ok() || removed.code == platform::FileCode::NotFound;
}

}  // namespace quorix::server

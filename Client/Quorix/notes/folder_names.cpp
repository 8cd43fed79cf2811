#include "Client/Quorix/notes/folder_names.h"

#include "Platform/files/file_io.h"
#include "Platform/files/folder_list.h"

namespace quorix::client {

namespace {

// Every entry name of the directory except "." and "..", in the listing's
// order; none when it cannot be listed.
std::vector<std::string> directoryEntries(const std::string& directory) {
  std::vector<std::string> names;
  (void)platform::listFolderNames(directory, names);
  return names;
}

}  // namespace

bool IsSafeFolderName(std::string_view name) {
  if (name.empty() || name == ".") return false;
  if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) return false;
  if (name.find("..") != std::string_view::npos) return false;
  return name.find(kCompoundTempMark) == std::string_view::npos;
}

std::string LowerFolderName(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

FolderLookup FindFolderEntry(const std::string& directory, std::string_view name, std::string* fileName) {
  if (!IsSafeFolderName(name)) return FolderLookup::unsafeName;
  const std::string exact = directory + "/" + std::string(name);
  if (platform::entryKind(exact) != platform::PathKind::Missing) {
    if (fileName != nullptr) *fileName = std::string(name);
    return FolderLookup::found;
  }
  const std::string wanted = LowerFolderName(name);
  for (const std::string& entry : directoryEntries(directory)) {
    if (LowerFolderName(entry) == wanted) {
      if (fileName != nullptr) *fileName = entry;
      return FolderLookup::found;
    }
  }
  return FolderLookup::notFound;
}

std::vector<std::string> ListFolderFiles(const std::string& directory) {
  std::vector<std::string> files;
  for (std::string& entry : directoryEntries(directory)) {
    if (!IsSafeFolderName(entry)) continue;
    const std::string path = directory + "/" + entry;
    if (platform::entryKind(path) != platform::PathKind::File) continue;
    files.push_back(std::move(entry));
  }
  return files;
}

}  // namespace quorix::client

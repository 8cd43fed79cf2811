// Notes folder names and the files they name. A notes folder is the compound
// file <base>/Notes/<name>; its name comes from the user, so it is checked
// before it becomes part of a path, and looked up without regard to case
// (the folder "inbox" is the file "Inbox").
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorix::client {

// The compound layer writes its temporary files beside the file it replaces
// with this mark in their names; they are never notes folders.
inline constexpr std::string_view kCompoundTempMark = ".~qx";

// True when the name may be a folder file's name: not empty, no '/' or '\\',
// no NUL, no "..", not ".", and not a name of the compound layer's
// temporary files.
bool IsSafeFolderName(std::string_view name);

// ASCII lower case, as folder names are compared.
std::string LowerFolderName(std::string_view name);

enum class FolderLookup {
  found,        // *fileName holds the stored name of the folder's file
  notFound,     // no entry of that name, in any case
  unsafeName,   // the name fails IsSafeFolderName; nothing was looked at
};

// Finds the entry of `directory` whose name equals `name` ignoring case: the
// exact name first, otherwise the first entry in the listing's order. Any
// kind of entry counts (a folder name must not shadow a file of another kind).
FolderLookup FindFolderEntry(const std::string& directory, std::string_view name, std::string* fileName);

// The names of the regular files of `directory` in the listing's order,
// without the compound layer's temporary files and names that fail
// IsSafeFolderName. A missing or unreadable directory gives an empty list.
std::vector<std::string> ListFolderFiles(const std::string& directory);

}  // namespace quorix::client

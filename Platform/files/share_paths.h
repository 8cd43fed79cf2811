// Network shares on Linux. A share path as the network writes it,
// "\\HOST\SHARE\folder\file" (either separator), is read on this PC at
// <shares root>/HOST/SHARE/folder/file. The shares root is /net, where the
// automounter's host map (or the administrator's CIFS or NFS mounts) makes
// every PC's shares appear; the test hook QUORIX_SHARES_ROOT replaces it.
#pragma once

#include <string>
#include <string_view>

namespace quorix::platform {

std::string sharesRoot();

// True when path begins with two separators (a share path).
bool isSharePath(std::string_view path);

// The local path of a share path; false (out untouched) when the text is
// not a share path, names no host or share, or holds an element that could
// leave the shares root ("." or "..", a NUL).
bool mapSharePath(std::string_view path, std::string& out, std::string_view root);
bool mapSharePath(std::string_view path, std::string& out);

// The share path of a local path under root ("<root>/HOST/SHARE/rest"
// gives "\\HOST\SHARE\rest"); false when the path is not below root or
// names no host and share.
bool sharePathOf(std::string_view local, std::string& out, std::string_view root);

}  // namespace quorix::platform

#include "Platform/files/share_paths.h"

#include <vector>

#include "Platform/files/paths.h"

namespace quorix::platform {
namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::string sharesRoot() {
  const std::string hook = environmentValue("QUORIX_SHARES_ROOT");
  return !hook.empty() && hook.front() == '/' ? hook : std::string("/net");
}

bool isSharePath(std::string_view path) { return path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]); }

bool mapSharePath(std::string_view path, std::string& out, std::string_view root) {
  if (!isSharePath(path)) return false;
  std::vector<std::string_view> elements;
  std::size_t start = 2;
  for (std::size_t i = 2; i <= path.size(); ++i) {
    if (i == path.size() || isSeparator(path[i])) {
      const std::string_view element = path.substr(start, i - start);
      if (element == "." || element == ".." || element.find('\0') != std::string_view::npos) return false;
      // Doubled separators name nothing; the host and share must not be empty.
      if (element.empty() && elements.size() < 2) return false;
      if (!element.empty()) elements.push_back(element);
      start = i + 1;
    }
  }
  if (elements.size() < 2) return false;
  std::string local(root);
  for (std::string_view element : elements) local = joinPath(local, element);
  out = std::move(local);
  return true;
}

bool mapSharePath(std::string_view path, std::string& out) { return mapSharePath(path, out, sharesRoot()); }

bool sharePathOf(std::string_view local, std::string& out, std::string_view root) {
  while (root.size() > 1 && root.back() == '/') root.remove_suffix(1);
  if (local.size() <= root.size() + 1 || local.substr(0, root.size()) != root || local[root.size()] != '/') {
    return false;
  }
  std::string share = "\\\\";
  for (char c : local.substr(root.size() + 1)) share += c == '/' ? '\\' : c;
  std::string check;
  if (!mapSharePath(share, check, root)) return false;
  out = std::move(share);
  return true;
}

}  // namespace quorix::platform

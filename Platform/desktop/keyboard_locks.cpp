#include "Platform/desktop/keyboard_locks.h"

#include <string_view>
#include <vector>

#include "Platform/files/file_io.h"
#include "Platform/files/folder_list.h"

namespace quorix::platform {
namespace {

bool endsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// An LED is lit when its brightness file holds a number other than 0.
bool ledLit(const std::string& ledFolder) {
  std::vector<std::uint8_t> bytes;
  if (!readFilePrefix(ledFolder + "/brightness", 16, bytes).ok()) return false;
  for (const std::uint8_t byte : bytes) {
    if (byte < '0' || byte > '9') break;
    if (byte != '0') return true;
  }
  return false;
}

}  // namespace

KeyboardLocks readKeyboardLocks(const std::string& ledsFolder) {
  KeyboardLocks locks;
  std::vector<std::string> names;
  if (!listFolderNames(ledsFolder, names).ok()) return locks;
  for (const std::string& name : names) {
    bool* lock = nullptr;
    if (endsWith(name, "::capslock")) lock = &locks.caps;
    if (endsWith(name, "::numlock")) lock = &locks.num;
    if (endsWith(name, "::scrolllock")) lock = &locks.scroll;
    if (lock != nullptr && !*lock) *lock = ledLit(ledsFolder + "/" + name);
  }
  return locks;
}

}  // namespace quorix::platform

#include "Server/Windows/QuorixServer/relay/recipient_lists.h"

namespace quorix::server {

namespace {

bool isSeparator(char c) { return c == ';' || c == ','; }

}  // namespace

std::vector<std::string> splitRecipients(std::string_view list) { return splitNameList(list); }

int FindString(std::string_view list, std::string_view name) {
  if (name.empty()) return -1;  // no PC is called "": an empty item names nobody
  std::size_t start = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!isSeparator(list[i])) continue;
    if (sameNameIgnoringCase(list.substr(start, i - start), name)) return static_cast<int>(start);
    start = i + 1;
  }
  return -1;
}

void RemoveRecipient(std::string& list, std::string_view name) {
  const int at = FindString(list, name);
  if (at < 0) return;
  std::size_t count = name.size();
  const std::size_t after = static_cast<std::size_t>(at) + count;
  if (after < list.size() && list[after] == ';') ++count;
  list.erase(static_cast<std::size_t>(at), count);
}

void RemoveEveryRecipient(std::string& list, std::string_view name) {
  // Each removal shortens the list, so this ends after at most size() rounds.
  for (std::size_t round = 0; round <= list.size() && FindString(list, name) >= 0; ++round) {
    RemoveRecipient(list, name);
  }
}

}  // namespace quorix::server

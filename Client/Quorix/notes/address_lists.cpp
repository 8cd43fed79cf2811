#include "Client/Quorix/notes/address_lists.h"

#include <strings.h>

namespace quorix::client {

std::vector<std::string> splitAddressList(std::string_view list) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(';', start);
    if (end == std::string_view::npos) end = list.size();
    if (end > start) names.emplace_back(list.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

std::string joinAddressList(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += name + ";";
  return list;
}

std::string removeAddress(std::string_view list, std::string_view name) {
  std::vector<std::string> kept;
  for (std::string& entry : splitAddressList(list)) {
    const bool same = entry.size() == name.size() && strncasecmp(entry.data(), name.data(), name.size()) == 0;
    if (!same) kept.push_back(std::move(entry));
  }
  return joinAddressList(kept);
}

std::string displayAddressList(std::string_view list) {
  std::string shown;
  for (const char c : list) {
    if (c == ';') {
      shown += ", ";
    } else {
      shown += c;
    }
  }
  while (!shown.empty() && (shown.back() == ' ' || shown.back() == ',')) shown.pop_back();
  return shown;
}

}  // namespace quorix::client

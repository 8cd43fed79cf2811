#include "Client/Quorix/notes/address_lists.h"

#include "Common/name_lists.h"

namespace quorix::client {

std::vector<std::string> splitAddressList(std::string_view list) { return splitNameList(list); }

std::string joinAddressList(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += name + ";";
  return list;
}

bool hasAddress(std::string_view list, std::string_view name) {
  for (const std::string& entry : splitAddressList(list)) {
    if (sameNameIgnoringCase(entry, name)) return true;
  }
  return false;
}

std::string removeAddress(std::string_view list, std::string_view name) {
  std::vector<std::string> kept;
  for (std::string& entry : splitAddressList(list)) {
    if (!sameNameIgnoringCase(entry, name)) kept.push_back(std::move(entry));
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

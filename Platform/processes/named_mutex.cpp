#include "Platform/processes/named_mutex.h"

#include <map>
#include <memory>
#include <string>

namespace quorix::platform {

std::recursive_mutex& namedMutex(std::string_view name) {
  static std::mutex tableMutex;
  static std::map<std::string, std::unique_ptr<std::recursive_mutex>, std::less<>> table;
  std::lock_guard<std::mutex> lock(tableMutex);
  auto found = table.find(name);
  if (found == table.end()) {
    found = table.emplace(std::string(name), std::make_unique<std::recursive_mutex>()).first;
  }
  return *found->second;
}

}  // namespace quorix::platform

#include "Common/name_lists.h"

#include "Common/byte_codec.h"

namespace quorix {

namespace {
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

std::vector<std::string> splitNameList(std::string_view list) {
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

bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  }
  return true;
}

bool isListableMachineName(std::string_view name) {
  if (name.size() > kMaxMachineNameBytes || !isSafePathElement(name)) return false;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == ';' || c == ',' || byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

}  // namespace quorix

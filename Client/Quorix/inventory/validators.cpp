#include "Client/Quorix/inventory/validators.h"

#include <algorithm>

namespace quorix::client {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

void trim(std::string& field) {
  const auto first = std::find_if_not(field.begin(), field.end(), isBlank);
  field.erase(field.begin(), first);
  const auto last = std::find_if_not(field.rbegin(), field.rend(), isBlank);
  field.erase(last.base(), field.end());
}

}  // namespace

bool IsCountOrWildcard(std::string& field) {
  trim(field);
  if (field.empty()) return false;
  if (field == "*") return true;
  return std::all_of(field.begin(), field.end(), isDigit);
}

bool IsDecimalOrWildcard(std::string& field) {
  trim(field);
  if (field.empty()) return false;
  if (field == "*") return true;
  if (field.back() == '.') return false;
  if (std::count(field.begin(), field.end(), '.') > 1) return false;
  return std::all_of(field.begin(), field.end(), [](char c) { return isDigit(c) || c == '.'; });
}

}  // namespace quorix::client

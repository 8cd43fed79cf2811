#include "Platform/local_calendar.h"

namespace quorix::platform {

bool toLocalCalendar(std::time_t seconds, std::tm& out) {
  std::tm fields{};
  if (::localtime_r(&seconds, &fields) == nullptr) return false;
  out = fields;
  return true;
}

std::optional<std::time_t> fromLocalCalendar(const std::tm& fields) {
  std::tm copy = fields;
  // mktime leaves tm_wday alone when it fails; -1 is also a valid result.
  copy.tm_wday = -1;
  const std::time_t result = ::mktime(&copy);
  if (copy.tm_wday == -1) return std::nullopt;
  return result;
}

std::string ctimeText(std::time_t seconds) {
  char text[64] = {};
  if (!::ctime_r(&seconds, text)) return "\n";
  return text;
}

}  // namespace quorix::platform

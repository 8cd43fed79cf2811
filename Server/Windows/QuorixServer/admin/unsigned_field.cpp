#include "Server/Windows/QuorixServer/admin/unsigned_field.h"

namespace quorix::server {

bool readUnsignedField(std::string_view text, std::uint32_t max, std::uint32_t& out) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  const std::size_t last = text.find_last_not_of(' ');
  std::uint64_t value = 0;
  for (std::size_t i = first; i <= last; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + static_cast<unsigned>(text[i] - '0');
    if (value > max) return false;
  }
  out = static_cast<std::uint32_t>(value);
  return true;
}

}  // namespace quorix::server

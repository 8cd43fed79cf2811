#include "Server/Windows/QuorixServer/machines/machine_names.h"

#include "Common/byte_codec.h"

namespace quorix::server {

bool isListableMachineName(std::string_view name) {
  if (name.size() > kMaxMachineNameBytes || !isSafePathElement(name)) return false;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == ';' || c == ',' || byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

}  // namespace quorix::server

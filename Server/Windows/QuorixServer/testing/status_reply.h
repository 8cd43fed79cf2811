// Reading a MACHINE_STATUS reply in tests: each listed machine's Windows
// name and state by its name.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"

namespace quorix::server::testing {

struct StatusEntry {
  std::string windowsName;
  std::uint16_t state = 0;
  friend bool operator==(const StatusEntry&, const StatusEntry&) = default;
};

// The entries of a whole reply; false when it is not a well-formed reply.
inline bool decodeStatusReply(const std::vector<std::uint8_t>& reply, std::map<std::string, StatusEntry>& out) {
  ByteReader reader(reply);
  std::uint16_t code = 0, count = 0, length = 0;
  if (reader.readU16(code) != DecodeError::None || code != MACHINE_STATUS ||
      reader.readU16(count) != DecodeError::None || reader.readU16(length) != DecodeError::None ||
      length != reader.remaining()) {
    return false;
  }
  out.clear();
  for (std::uint16_t i = 0; i < count; ++i) {
    std::string name;
    StatusEntry entry;
    if (reader.readString16(name) != DecodeError::None || reader.readString16(entry.windowsName) != DecodeError::None ||
        reader.readU16(entry.state) != DecodeError::None) {
      return false;
    }
    out[name] = entry;
  }
  return reader.remaining() == 0;
}

}  // namespace quorix::server::testing

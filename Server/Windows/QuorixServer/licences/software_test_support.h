// Machine record files and the administrator's requests for the
// licence-table tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Common/byte_codec.h"

namespace quorix::server {

// A machine record file with an empty hardware item (so the machine is
// named after its file) and these software names.
inline std::string recordBytes(const std::vector<std::string>& names) {
  ByteWriter inventory;
  inventory.writeU16(2);
  inventory.writeU16(0);
  ByteWriter software;
  software.writeU16(static_cast<std::uint16_t>(names.size()));
  for (const std::string& n : names) EXPECT_TRUE(software.writeString16(n));
  inventory.writeU16(static_cast<std::uint16_t>(software.size()));
  inventory.writeBytes(software.bytes().data(), software.size());
  ByteWriter record;
  record.writeU16(static_cast<std::uint16_t>(inventory.size()));
  record.writeBytes(inventory.bytes().data(), inventory.size());
  return std::string(record.bytes().begin(), record.bytes().end());
}

// The answer of a request that carries only its result word.
inline std::vector<std::uint8_t> resultReply(std::uint16_t code, std::uint16_t result) {
  std::vector<std::uint8_t> reply(4);
  storeU16(reply.data(), code);
  storeU16(reply.data() + 2, result);
  return reply;
}

// A request code and a login block.
inline ByteWriter loginRequest(std::uint16_t code, const std::string& user, const std::string& hash) {
  ByteWriter out;
  out.writeU16(code);
  EXPECT_TRUE(out.writeString16(user));
  EXPECT_TRUE(out.writeString16(hash));
  return out;
}

}  // namespace quorix::server

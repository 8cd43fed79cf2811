// One saved query, the data of a record of the keyed record file "QueryData":
//
//   name   u16 length + bytes  the name typed when saving, trimmed, never empty
//   query  u16 length + bytes  the QueryBuffer built from the criteria
//   result u16 length + bytes  each matching PC's name followed by ";", in the
//                              server's order; empty when none matched
//
// little-endian and packed; the whole record is at most 65,535 bytes. A
// record that would not fit is refused, never cut or wrapped.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Common/byte_codec.h"

namespace quorix::client {

inline constexpr std::size_t kMaxSavedQueryRecordBytes = 0xFFFF;

struct SavedQueryRecord {
  std::string name;
  std::vector<std::uint8_t> query;
  std::string result;
};

enum class SavedQueryResult {
  Ok,
  EmptyName,
  TooLong,  // a field over 65,535 bytes or the whole record over 65,535
};

// The record's bytes in out (emptied on failure).
SavedQueryResult EncodeSavedQueryRecord(const SavedQueryRecord& record, std::vector<std::uint8_t>& out);

// Reads a record's three fields, each checked against what remains. Bytes
// after the result are ignored.
DecodeError DecodeSavedQueryRecord(std::span<const std::uint8_t> data, SavedQueryRecord& out);

}  // namespace quorix::client

// A flat file of variable-length records, each tagged with a 16-bit id and
// marked live or free; the client keeps its saved queries in one ("QueryData"
// in the working directory). No file header: records follow each other from
// offset 0, each as
//
//   state u8 (0 live, anything else free) | id u16 | length L u32 | L bytes
//
// all little-endian. A record cut short by the end of the file makes the file
// damaged. Ids are unique among live records.
//
// States of one record under RecordFileWrite: a live record rewritten with the
// same length is overwritten in place; with a length shorter by 7 or more it
// is rewritten in place and the rest becomes a free record; otherwise it is
// marked free and the new record is appended. Free space is never reused.
//
// Invariants kept here: every length is checked against what remains of the
// file before anything is allocated or read; a file larger than
// kMaxRecordFileBytes is refused; a write builds the new file in memory and
// replaces the old one through a temporary copy (fsync, rename), so a failure
// or crash leaves the old file whole; a damaged or unreadable file is never
// written to or replaced.
//
// Names are relative to the client's working directory.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace quorix::client {

inline constexpr const char* kQueryDataFileName = "QueryData";
inline constexpr std::size_t kMaxRecordFileBytes = 64u << 20;
inline constexpr std::uint8_t kRecordLive = 0;
inline constexpr std::uint8_t kRecordFree = 1;

// 1 with the highest live id plus 1 (ids compared unsigned; a file with only
// free records gives 1); 1 with 0 for a missing or empty file. 0 for an empty
// name, a null out pointer, a damaged or unreadable file, or when the highest
// live id is already 65,535 (no higher id exists; *out is then 0).
int RecordFileNextId(std::string_view name, std::uint16_t* out);

// Writes (replaces or adds) the live record with this id. 0 on success, -1 on
// any failure, which leaves the file as it was. A missing file is created; a
// file that exists but cannot be read, or is damaged, is refused.
int RecordFileWrite(std::string_view name, std::uint16_t id, const void* data, std::uint32_t length);

// 1 with the number of live records (0 for a missing file). 0 for an empty
// name, a null out pointer or a damaged file, with *out the live records seen
// before the damage; 0 with 65,535 when there are more than that.
int RecordFileCount(std::string_view name, std::uint16_t* out);

// 1 with the data, length and id of the n-th live record (from 0, in file
// order); 0 when there is none, an argument is null, or the file is missing,
// unreadable or damaged. data and length are
// emptied at entry.
int RecordFileReadAt(std::string_view name, std::uint16_t n, std::vector<std::uint8_t>* data,
                     std::uint32_t* length, std::uint16_t* id);

}  // namespace quorix::client

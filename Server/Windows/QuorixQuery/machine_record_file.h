// Reading one machine record file from the database folder into memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "Common/machine_record_file.h"

namespace quorix::query {

// The furthest byte a filter can reach: the length word, the u16 item count,
// then each item's u16 length and its largest length. The filters go by
// the item lengths, not the record's total length, so this passes
// kMaxMachineRecordFileBytes. Bytes beyond it are never read.
inline constexpr std::size_t kMaxRecordFileBytes =
    kMachineRecordLengthSize + 2 + 2 * (2 + kMaxInventoryItemBytes);

enum class RecordFileResult {
  Ok,
  BadName,     // the name is empty or not a single path element
  OpenFailed,  // the file is missing or cannot be opened
  ReadFailed,  // an I/O error while reading
};

// The path of a machine's record file: the folder, a "/" unless the folder
// already ends with one, and the name.
std::string MachineRecordPath(std::string_view folder, std::string_view machine);

// Room for one record file, allocated once and reused for every machine of
// a query (it is never cleared, so reusing it costs nothing).
class RecordFileBuffer {
 public:
  RecordFileBuffer() : storage_(new std::uint8_t[kMaxRecordFileBytes]) {}

  std::span<const std::uint8_t> bytes() const { return {storage_.get(), size_}; }

 private:
  friend RecordFileResult ReadMachineRecordFile(std::string_view, std::string_view,
                                                RecordFileBuffer&, int&);
  std::unique_ptr<std::uint8_t[]> storage_;
  std::size_t size_ = 0;
};

// Reads the machine's record file whole, up to kMaxRecordFileBytes, into
// `buffer`. On failure the buffer holds no bytes and `errorNumber` holds the
// system's error number (EINVAL for a bad name).
RecordFileResult ReadMachineRecordFile(std::string_view folder, std::string_view machine,
                                       RecordFileBuffer& buffer, int& errorNumber);

}  // namespace quorix::query

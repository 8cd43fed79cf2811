// Reading one machine record file from the database folder into memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace quorix::query {

// The furthest byte a record can reach: a u16 total length, a u16 item
// count, a u16-length hardware item and a u16-length software item. Bytes
// beyond it are never read.
inline constexpr std::size_t kMaxRecordFileBytes = 2 + 2 + 2 + 0xFFFF + 2 + 0xFFFF;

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

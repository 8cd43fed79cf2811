// The query as the client sends it: 36 tokens for criteria 1 to 22 in a
// fixed order, one raw byte inside criterion 19, a u16 software count and the
// software patterns. A token is a u16 little-endian length and that many
// bytes of text. The token "*" leaves its criterion unapplied; every other
// token, the empty one included, is applied.
//
// The buffer's true length is known and every token is checked against it:
// a buffer that ends before the format does is refused as a whole, never
// read past. Bytes after the last software pattern are ignored.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quorix::query {

// Criterion 18, in buffer order; the type qualifies the others.
struct DriveCriterion {
  std::string count, letter, totalSize, freeSize, type;
};

// Criterion 19, in buffer order; the type qualifies the others.
struct PrinterCriterion {
  std::string count, name, port;
  std::uint8_t attributeByte = 0xFF;  // 0xFF leaves it unapplied
  std::string type, status;
};

// Criterion 22, in buffer order; the class qualifies the others.
struct DeviceCriterion {
  std::string deviceClass, count, description, friendlyName, manufacturer, problem, status;
};

struct QueryRequest {
  std::string scalar[17];  // criteria 1 to 17; scalar[0] is criterion 1
  DriveCriterion drives;
  PrinterCriterion printers;
  std::string upTime;            // criterion 20
  std::string deviceClassCount;  // criterion 21
  DeviceCriterion devices;
  std::vector<std::string> software;  // the patterns, "*" included
};

enum class QueryBufferError {
  None,
  Short,  // the buffer ends inside or before a token the format requires
};

// Decodes the buffer into `request`. The software count is a u16 of which
// only the low byte counts, as a signed 8-bit number: 0 to 127 patterns, and
// none for a byte of 128 or more. On failure `request` is unspecified.
QueryBufferError DecodeQueryBuffer(std::span<const std::uint8_t> buffer, QueryRequest& request);

}  // namespace quorix::query

// The QueryBuffer: the packed query that a client sends after
// QUERY_REQUEST and the server hands unchanged to the query library. The
// client's query engine writes it and the query library reads it, both
// through this file.
//
// Layout (little-endian, packed). A token is a u16 length and that many
// bytes of text, no terminator. The token "*" leaves its criterion
// unapplied; every other token, the empty one included, is applied.
//   tokens 1-17    criteria 1 to 17, one per single-value field of the
//                  inventory's hardware item, in that item's order
//   tokens 18.1-5  drives: count, letter, total size, free size, type
//   tokens 19.1-3  printers: count, name, port
//   byte 19.4      the printer attribute byte, not a token (0xFF applies nothing)
//   tokens 19.5-6  printers: type, status
//   token 20       up time
//   token 21       number of device classes
//   tokens 22.1-7  devices: class, count, description, friendly name,
//                  manufacturer, problem code, status code
//   u16 count      the software patterns, then that many tokens
//
// The reader takes only the count's low byte, as a signed 8-bit number: 0
// to 127 patterns, and none for a byte of 128 or more. It knows the
// buffer's true length and checks every token against it: a buffer that
// ends before the layout does is refused as a whole, never read past. Bytes
// after the last pattern are ignored.
//
// The writer keeps every token and the whole buffer within 16 bits (a
// saved query stores the buffer's length as a u16), refusing rather than
// cutting or wrapping what does not fit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quorix {

// Criterion 18, in buffer order; the type qualifies the others.
struct DriveCriterion {
  std::string count, letter, totalSize, freeSize, type;
};

// The printer attribute byte that applies nothing.
inline constexpr std::uint8_t kPrinterAttributeAny = 0xFF;

// Criterion 19, in buffer order; the type qualifies the others.
struct PrinterCriterion {
  std::string count, name, port;
  std::uint8_t attributeByte = kPrinterAttributeAny;
  std::string type, status;
};

// Criterion 22, in buffer order; the class qualifies the others.
struct DeviceCriterion {
  std::string deviceClass, count, description, friendlyName, manufacturer, problem, status;
};

// Every field of a QueryBuffer as plain values.
struct QueryRequest {
  std::string scalar[17];  // criteria 1 to 17; scalar[0] is criterion 1
  DriveCriterion drives;
  PrinterCriterion printers;
  std::string upTime;            // criterion 20
  std::string deviceClassCount;  // criterion 21
  DeviceCriterion devices;
  std::vector<std::string> software;  // the patterns, "*" included
};

// The largest buffer the writer makes (each token's own limit is its u16
// length).
inline constexpr std::size_t kMaxQueryBufferBytes = 0xFFFF;
// The most patterns the reader can take from the count's low byte.
inline constexpr std::size_t kMaxQuerySoftwarePatterns = 127;

enum class QueryBufferResult {
  Ok,
  TokenTooLong,     // one token would not fit its u16 length
  BufferTooLong,    // the whole buffer would pass 65,535 bytes
  TooManyPatterns,  // more software patterns than the reader takes
};

const char* describe(QueryBufferResult result);

// The buffer's size in bytes, computed without limits (it may exceed what
// encodeQueryBuffer accepts).
std::size_t queryBufferSize(const QueryRequest& request);

// Packs the request as laid out above. Ok with the bytes in out; otherwise
// out is left empty.
QueryBufferResult encodeQueryBuffer(const QueryRequest& request, std::vector<std::uint8_t>& out);

enum class QueryBufferError {
  None,
  Short,  // the buffer ends inside or before a token the layout requires
};

// Decodes the buffer into request. On failure request is unspecified.
QueryBufferError decodeQueryBuffer(std::span<const std::uint8_t> buffer, QueryRequest& request);

}  // namespace quorix

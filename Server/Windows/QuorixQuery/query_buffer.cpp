#include "query_buffer.h"

#include "Common/byte_codec.h"

namespace quorix::query {
namespace {

class TokenReader {
 public:
  explicit TokenReader(std::span<const std::uint8_t> buffer) : reader_(buffer) {}

  // Reads tokens into each target in turn; stops at the first that does not fit.
  template <class... Targets>
  bool tokens(Targets&... targets) {
    return (token(targets) && ...);
  }
  bool token(std::string& out) { return reader_.readString16(out) == DecodeError::None; }
  bool byte(std::uint8_t& out) { return reader_.readU8(out) == DecodeError::None; }
  bool u16(std::uint16_t& out) { return reader_.readU16(out) == DecodeError::None; }

 private:
  ByteReader reader_;
};

}  // namespace

QueryBufferError DecodeQueryBuffer(std::span<const std::uint8_t> buffer, QueryRequest& request) {
  TokenReader in(buffer);
  for (std::string& token : request.scalar) {
    if (!in.token(token)) return QueryBufferError::Short;
  }
  DriveCriterion& d = request.drives;
  PrinterCriterion& p = request.printers;
  DeviceCriterion& v = request.devices;
  std::uint16_t softwareCount = 0;
  if (!in.tokens(d.count, d.letter, d.totalSize, d.freeSize, d.type) ||
      !in.tokens(p.count, p.name, p.port) || !in.byte(p.attributeByte) || !in.tokens(p.type, p.status) ||
      !in.tokens(request.upTime, request.deviceClassCount) ||
      !in.tokens(v.deviceClass, v.count, v.description, v.friendlyName, v.manufacturer, v.problem,
                 v.status) ||
      !in.u16(softwareCount)) {
    return QueryBufferError::Short;
  }
  const auto patterns = static_cast<std::int8_t>(softwareCount & 0xFF);
  request.software.assign(patterns > 0 ? static_cast<std::size_t>(patterns) : 0, std::string());
  for (std::string& pattern : request.software) {
    if (!in.token(pattern)) return QueryBufferError::Short;
  }
  return QueryBufferError::None;
}

}  // namespace quorix::query

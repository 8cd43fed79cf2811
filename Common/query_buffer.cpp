#include "Common/query_buffer.h"

#include "Common/byte_codec.h"

namespace quorix {
namespace {

// The buffer's fields before the software count, in buffer order: the one
// place the order is written down. Hands each token (and the raw byte) to
// fields and stops at the first it refuses.
template <class Request, class Fields>
bool forEachField(Request& r, Fields& f) {
  for (auto& token : r.scalar) {
    if (!f.token(token)) return false;
  }
  auto& d = r.drives;
  auto& p = r.printers;
  auto& v = r.devices;
  return f.token(d.count) && f.token(d.letter) && f.token(d.totalSize) && f.token(d.freeSize) &&
         f.token(d.type) && f.token(p.count) && f.token(p.name) && f.token(p.port) && f.byte(p.attributeByte) &&
         f.token(p.type) && f.token(p.status) && f.token(r.upTime) && f.token(r.deviceClassCount) &&
         f.token(v.deviceClass) && f.token(v.count) && f.token(v.description) && f.token(v.friendlyName) &&
         f.token(v.manufacturer) && f.token(v.problem) && f.token(v.status);
}

struct FieldSizes {
  std::size_t total = 0;
  bool token(const std::string& text) {
    total += 2 + text.size();
    return true;
  }
  bool byte(std::uint8_t) {
    total += 1;
    return true;
  }
};

struct FieldWriter {
  ByteWriter& out;
  bool token(const std::string& text) { return out.writeString16(text); }
  bool byte(std::uint8_t value) {
    out.writeU8(value);
    return true;
  }
};

struct FieldReader {
  ByteReader& in;
  bool token(std::string& text) { return in.readString16(text) == DecodeError::None; }
  bool byte(std::uint8_t& value) { return in.readU8(value) == DecodeError::None; }
};

}  // namespace

const char* describe(QueryBufferResult result) {
  switch (result) {
    case QueryBufferResult::Ok: return "ok";
    case QueryBufferResult::TokenTooLong: return "a query field is longer than 65,535 bytes";
    case QueryBufferResult::BufferTooLong: return "the query is longer than 65,535 bytes";
    case QueryBufferResult::TooManyPatterns: return "the query has more than 127 software patterns";
  }
  return "unknown";
}

std::size_t queryBufferSize(const QueryRequest& request) {
  FieldSizes sizes;
  forEachField(request, sizes);
  sizes.total += 2;  // the software count
  for (const std::string& pattern : request.software) sizes.token(pattern);
  return sizes.total;
}

QueryBufferResult encodeQueryBuffer(const QueryRequest& request, std::vector<std::uint8_t>& out) {
  out.clear();
  if (request.software.size() > kMaxQuerySoftwarePatterns) return QueryBufferResult::TooManyPatterns;
  ByteWriter writer;
  FieldWriter fields{writer};
  if (!forEachField(request, fields)) return QueryBufferResult::TokenTooLong;
  writer.writeU16(static_cast<std::uint16_t>(request.software.size()));
  for (const std::string& pattern : request.software) {
    if (!fields.token(pattern)) return QueryBufferResult::TokenTooLong;
  }
  if (writer.size() > kMaxQueryBufferBytes) return QueryBufferResult::BufferTooLong;
  out = writer.take();
  return QueryBufferResult::Ok;
}

QueryBufferError decodeQueryBuffer(std::span<const std::uint8_t> buffer, QueryRequest& request) {
  ByteReader reader(buffer);
  FieldReader fields{reader};
  std::uint16_t softwareCount = 0;
  if (!forEachField(request, fields) || reader.readU16(softwareCount) != DecodeError::None) {
    return QueryBufferError::Short;
  }
  const auto patterns = static_cast<std::int8_t>(softwareCount & 0xFF);
  request.software.assign(patterns > 0 ? static_cast<std::size_t>(patterns) : 0, std::string());
  for (std::string& pattern : request.software) {
    if (!fields.token(pattern)) return QueryBufferError::Short;
  }
  return QueryBufferError::None;
}

}  // namespace quorix

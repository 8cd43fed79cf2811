#include "Client/Quorix/inventory/saved_query_record.h"

#include <string_view>

namespace quorix::client {

SavedQueryResult EncodeSavedQueryRecord(const SavedQueryRecord& record, std::vector<std::uint8_t>& out) {
  out.clear();
  if (record.name.empty()) return SavedQueryResult::EmptyName;
  const std::string_view query(reinterpret_cast<const char*>(record.query.data()), record.query.size());
  ByteWriter writer;
  if (!writer.writeString16(record.name) || !writer.writeString16(query) ||
      !writer.writeString16(record.result) || writer.size() > kMaxSavedQueryRecordBytes) {
    return SavedQueryResult::TooLong;
  }
  out = writer.take();
  return SavedQueryResult::Ok;
}

DecodeError DecodeSavedQueryRecord(std::span<const std::uint8_t> data, SavedQueryRecord& out) {
  ByteReader reader(data);
  SavedQueryRecord record;
  std::uint16_t queryLength = 0;
  DecodeError error = reader.readString16(record.name);
  if (error == DecodeError::None) error = reader.readU16(queryLength);
  if (error == DecodeError::None) error = reader.readBytes(queryLength, record.query);
  if (error == DecodeError::None) error = reader.readString16(record.result);
  if (error == DecodeError::None) out = std::move(record);
  return error;
}

}  // namespace quorix::client

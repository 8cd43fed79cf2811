// The QueryBuffer (Common/query_buffer.h) and the client's saved query
// record that carries one: what decodes encodes again to bytes that decode
// and encode to the same bytes.
#include "Client/Quorix/inventory/saved_query_record.h"
#include "Common/query_buffer.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorix;
  const std::span<const std::uint8_t> bytes(data, size);
  QueryRequest request;
  if (decodeQueryBuffer(bytes, request) == QueryBufferError::None) {
    QX_FUZZ_CHECK(request.software.size() <= kMaxQuerySoftwarePatterns);
    std::vector<std::uint8_t> encoded;
    if (encodeQueryBuffer(request, encoded) == QueryBufferResult::Ok) {
      QueryRequest again;
      QX_FUZZ_CHECK(decodeQueryBuffer(encoded, again) == QueryBufferError::None);
      std::vector<std::uint8_t> reencoded;
      QX_FUZZ_CHECK(encodeQueryBuffer(again, reencoded) == QueryBufferResult::Ok && reencoded == encoded);
    }
  }
  client::SavedQueryRecord saved;
  if (client::DecodeSavedQueryRecord(bytes, saved) == DecodeError::None) {
    std::vector<std::uint8_t> encoded;
    if (client::EncodeSavedQueryRecord(saved, encoded) == client::SavedQueryResult::Ok) {
      client::SavedQueryRecord again;
      QX_FUZZ_CHECK(client::DecodeSavedQueryRecord(encoded, again) == DecodeError::None);
      QX_FUZZ_CHECK(again.name == saved.name && again.query == saved.query && again.result == saved.result);
    }
  }
  return 0;
}

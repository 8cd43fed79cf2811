#include "Client/Quorix/inventory/query_engine.h"

#include <vector>

#include "Client/Quorix/inventory/saved_query_record.h"
#include "Client/Quorix/inventory/keyed_record_file.h"

namespace quorix::client {

CQueryManager::CQueryManager(QueryEngineEvents* events, std::function<QueryTarget()> target)
    : events_(events), target_(std::move(target)) {}

void CQueryManager::CopyPageFields(const QueryCriteria& pageFields) {
  criteria_ = pageFields;
  criterion(criteria_, kSlotDeviceProblem) = kAnyValue;
  criterion(criteria_, kSlotDeviceStatus) = kAnyValue;
}

QueryRunResult CQueryManager::RunQuery(const QueryCriteria& pageFields) {
  CopyPageFields(pageFields);
  TrimCriteria(criteria_);
  // Whatever the outcome, the result of an earlier query no longer belongs
  // to these criteria.
  lastResult_.clear();
  hasLastResult_ = false;
  std::vector<std::uint8_t> buffer;
  if (BuildQueryRequest(criteria_, buffer) != QueryBufferResult::Ok) return QueryRunResult::BufferRefused;
  QueryAnswer answer;
  if (SendQuery(target_(), buffer, answer) != QueryExchangeResult::Answered) {
    return QueryRunResult::ExchangeFailed;
  }
  if (!answer.hasText) return QueryRunResult::ServerFailed;
  lastResult_ = std::move(answer.text);
  hasLastResult_ = true;
  return QueryRunResult::Answered;
}

SaveQueryResult CQueryManager::SaveQuery(std::string_view name) {
  if (!hasLastResult_) return SaveQueryResult::NoResult;
  std::uint16_t id = 0;
  if (RecordFileNextId(kQueryDataFileName, &id) != 1) return SaveQueryResult::NoFreeId;
  SavedQueryRecord record{std::string(name), {}, lastResult_};
  if (BuildQueryRequest(criteria_, record.query) != QueryBufferResult::Ok) {
    return SaveQueryResult::BufferRefused;
  }
  std::vector<std::uint8_t> data;
  if (EncodeSavedQueryRecord(record, data) != SavedQueryResult::Ok) return SaveQueryResult::RecordRefused;
  if (RecordFileWrite(kQueryDataFileName, id, data.data(), static_cast<std::uint32_t>(data.size())) != 0) {
    return SaveQueryResult::WriteFailed;
  }
  if (events_ != nullptr) events_->queriesChanged();
  return SaveQueryResult::Saved;
}

}  // namespace quorix::client

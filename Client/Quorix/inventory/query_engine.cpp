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

QueryRunResult CQueryManager::prepareRun(const QueryCriteria& pageFields, std::vector<std::uint8_t>& buffer) {
  CopyPageFields(pageFields);
  TrimCriteria(criteria_);
  // Whatever the outcome, the result of an earlier query no longer belongs
  // to these criteria.
  lastResult_.clear();
  hasLastResult_ = false;
  if (BuildQueryRequest(criteria_, buffer) != QueryBufferResult::Ok) return QueryRunResult::BufferRefused;
  return QueryRunResult::Answered;
}

CQueryManager::Exchanged CQueryManager::exchange(const QueryTarget& target, const std::vector<std::uint8_t>& buffer) {
  QueryAnswer answer;
  if (SendQuery(target, buffer, answer) != QueryExchangeResult::Answered) return {};
  if (!answer.hasText) return {QueryRunResult::ServerFailed, {}};
  return {QueryRunResult::Answered, std::move(answer.text)};
}

QueryRunResult CQueryManager::takeResult(Exchanged exchanged) {
  if (exchanged.result != QueryRunResult::Answered) return exchanged.result;
  lastResult_ = std::move(exchanged.text);
  hasLastResult_ = true;
  return QueryRunResult::Answered;
}

QueryRunResult CQueryManager::RunQuery(const QueryCriteria& pageFields) {
  std::vector<std::uint8_t> buffer;
  if (const QueryRunResult prepared = prepareRun(pageFields, buffer); prepared != QueryRunResult::Answered) {
    return prepared;
  }
  return takeResult(exchange(target_(), buffer));
}

bool CQueryManager::StartQuery(const QueryCriteria& pageFields, std::function<void()> notice) {
  if (run_.running()) return false;
  std::vector<std::uint8_t> buffer;
  const QueryRunResult prepared = prepareRun(pageFields, buffer);
  const QueryTarget target = target_();
  const auto work = [prepared, target, buffer = std::move(buffer)] {
    // A query that does not pack ends as such, through the same notice.
    return prepared == QueryRunResult::Answered ? exchange(target, buffer) : Exchanged{prepared, {}};
  };
  const auto told = [notice = std::move(notice)](const Exchanged&) {
    if (notice) notice();
  };
  return run_.start(work, told) == StartResult::Started;
}

std::optional<QueryRunResult> CQueryManager::OnQueryDone() {
  std::optional<Exchanged> exchanged = run_.collect();
  if (!exchanged) return std::nullopt;
  return takeResult(std::move(*exchanged));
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

// The client's query engine, a member of the main frame that lives as long as
// it does, used on the UI thread only.
//
// State: the criteria (42 slots, all "*" at first) keep the trimmed values of
// the last run until the next run; the last result is the ";"-joined names of
// the last query the server answered with QUERY_RESULT (empty when no PC
// matched). A run that fails, including one the server answered with
// QUERY_FAILED, empties the last result and marks it absent, so a failed
// query is never shown or saved as one that matched nothing; the result
// dialog's copy (setLastResult) makes it present again.
//
// A run copies the query pages' fields, trims them, packs the QueryBuffer
// and exchanges it with the server; a save packs the current criteria again
// and appends a SavedQueryRecord to "QueryData" in the working directory.
// A window starts a run (StartQuery) and gets its result later: the
// exchange goes on a worker of its own, which reaches the window only
// through its notice, and OnQueryDone on the UI thread takes the result
// (runs: idle -> running -> idle). Only one run goes at a time.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Client/Quorix/link/background_request.h"
#include "Client/Quorix/inventory/query_buffer.h"
#include "Client/Quorix/inventory/query_exchange.h"
#include "Client/Quorix/inventory/query_records.h"

namespace quorix::client {

// What the engine tells the main frame: a saved query was added (the frame
// posts UM_QUERIES_CHANGED to itself and refreshes its view).
class QueryEngineEvents {
 public:
  virtual ~QueryEngineEvents() = default;
  virtual void queriesChanged() = 0;
};

enum class QueryRunResult {
  Answered,        // QUERY_RESULT, also when nothing matched
  ServerFailed,    // QUERY_FAILED: the server could not run the query
  BufferRefused,   // a field or the whole query does not fit 16 bits
  ExchangeFailed,  // connect, send or receive failed (in the client log)
};

enum class SaveQueryResult {
  Saved,
  NoResult,        // no answered run since the last failure: nothing to save
  NoFreeId,        // "QueryData" is damaged, unreadable or has no id left
  BufferRefused,   // the criteria do not pack
  RecordRefused,   // an empty name, or the record would pass 65,535 bytes
  WriteFailed,     // the file could not be written; it is left as it was
};

class CQueryManager {
 public:
  // events may be null; target gives the server to ask at each run (the
  // server that discovery recorded when not given).
  explicit CQueryManager(QueryEngineEvents* events = nullptr,
                         std::function<QueryTarget()> target = CurrentServerQueryTarget);
  virtual ~CQueryManager() = default;

  const QueryCriteria& criteria() const { return criteria_; }
  const std::string& lastResult() const { return lastResult_; }
  bool hasLastResult() const { return hasLastResult_; }
  // The result dialog's normalised copy, set just before it saves.
  void setLastResult(std::string result) {
    lastResult_ = std::move(result);
    hasLastResult_ = true;
  }

  // Copies the pages' fields (one slot each, as numbered in QuerySlot) into
  // the criteria. The device problem and status codes have no field and stay
  // "*".
  void CopyPageFields(const QueryCriteria& pageFields);

  // Copies, trims, packs and exchanges; on Answered the last result becomes
  // the received text ("" when no PC matched); any other result leaves it
  // empty and absent. Blocks the caller for the exchange.
  QueryRunResult RunQuery(const QueryCriteria& pageFields);

  // As RunQuery, with the exchange on a worker of its own; notice runs on
  // the worker when it ends and must only queue a message for the UI
  // thread, whose handler then calls OnQueryDone. The criteria are copied
  // and the last result emptied at once. false when nothing started: a run
  // is under way, or no thread could be made.
  bool StartQuery(const QueryCriteria& pageFields, std::function<void()> notice);
  // On the UI thread: the result of the run that ended (the last result
  // then set as RunQuery sets it); none while it runs or when none ran.
  std::optional<QueryRunResult> OnQueryDone();
  bool running() const { return run_.running(); }
  // Forgets a run under way: its result never arrives.
  void AbandonQuery() { run_.abandon(); }

  // Saves the current criteria and the last result under name (trimmed by
  // the caller) with the next free id of "QueryData", then tells the frame.
  SaveQueryResult SaveQuery(std::string_view name);

 private:
  QueryEngineEvents* events_;
  std::function<QueryTarget()> target_;
  struct Exchanged {
    QueryRunResult result = QueryRunResult::ExchangeFailed;
    std::string text;
  };
  // Copies, trims and packs: Answered with the buffer to send, or why not.
  QueryRunResult prepareRun(const QueryCriteria& pageFields, std::vector<std::uint8_t>& buffer);
  static Exchanged exchange(const QueryTarget& target, const std::vector<std::uint8_t>& buffer);
  QueryRunResult takeResult(Exchanged exchanged);

  QueryCriteria criteria_;
  std::string lastResult_;
  bool hasLastResult_ = false;
  BackgroundRequest<Exchanged> run_;
};

}  // namespace quorix::client

// The exported functions: the stored database folder, the evaluation of one
// query from its buffer, and the per-thread result text.
//
// Invariants:
// - The stored folder is an immutable shared string; a query takes its own
//   reference at the start, so Initialize and Cleanup never pull it from
//   under a running query.
// - No exception leaves an exported function; memory exhaustion becomes a
//   report and a null result.
// - A result is kept in the calling thread's own text, replaced by that
//   thread's next query; nothing accumulates from query to query.
#include "quorixquerywrapper.h"

#include "Common/query_buffer.h"
#include "classic_locale.h"
#include "failure_report.h"
#include "filter_machine_list.h"
#include "query_plan.h"

#include <cerrno>
#include <memory>
#include <mutex>
#include <new>
#include <string>

namespace {

using quorix::decodeQueryBuffer;
using quorix::QueryBufferError;
using quorix::QueryRequest;
using quorix::query::ClassicLocaleScope;
using quorix::query::FilterListResult;
using quorix::query::FilterMachineList;
using quorix::query::FilterStep;
using quorix::query::PlanFilterSteps;

std::mutex gFolderMutex;
std::shared_ptr<const std::string> gFolder;

std::shared_ptr<const std::string> storedFolder() {
  std::lock_guard<std::mutex> lock(gFolderMutex);
  return gFolder;
}

// The calling thread's last result, and the machines its query skipped.
thread_local std::string tResult;
thread_local std::string tSkipped;

const char* evaluateQuery(const std::uint8_t* queryBuffer, std::uint32_t queryLength,
                          const char* machineList) {
  tSkipped.clear();
  if (queryBuffer == nullptr || machineList == nullptr) {
    QUORIX_QUERY_REPORT("Query buffer or machine list missing", EINVAL);
    return nullptr;
  }
  QueryRequest request;
  if (decodeQueryBuffer({queryBuffer, queryLength}, request) != QueryBufferError::None) {
    QUORIX_QUERY_REPORT("Query buffer is short or malformed", EBADMSG);
    return nullptr;
  }
  const std::vector<FilterStep> steps = PlanFilterSteps(request);
  if (steps.empty()) return machineList;

  const std::shared_ptr<const std::string> folder = storedFolder();
  if (!folder) {
    QUORIX_QUERY_REPORT("Query library has no database folder", EINVAL);
    return nullptr;
  }
  // The list may be the text this thread returned last time, so the new
  // result is built aside and swapped in.
  std::string result;
  // Running out of memory there was reported by the member concerned.
  if (FilterMachineList(*folder, machineList, steps, result, tSkipped) != FilterListResult::Ok) return nullptr;
  tResult.swap(result);
  return tResult.c_str();
}

}  // namespace

extern "C" int QuorixQueryInitialize(const char* databaseFolder) {
  if (databaseFolder == nullptr) return -1;
  try {
    auto folder = std::make_shared<std::string>(databaseFolder);
    // The folder may come from a settings file written with "\".
    for (char& c : *folder) {
      if (c == '\\') c = '/';
    }
    std::lock_guard<std::mutex> lock(gFolderMutex);
    gFolder = std::move(folder);
    return 0;
  } catch (const std::bad_alloc&) {
    std::lock_guard<std::mutex> lock(gFolderMutex);
    gFolder.reset();
    return -1;
  }
}

extern "C" const char* QuorixQueryMachineInfo(const std::uint8_t* queryBuffer, std::uint32_t queryLength,
                                              const char* machineList) {
  try {
    ClassicLocaleScope classicLocale;
    return evaluateQuery(queryBuffer, queryLength, machineList);
  } catch (const std::bad_alloc&) {
    QUORIX_QUERY_REPORT("Insufficient memory available", ENOMEM);
  } catch (...) {
    QUORIX_QUERY_REPORT("Query failed", EIO);
  }
  return nullptr;
}

extern "C" const char* QuorixQuerySkippedMachines(void) { return tSkipped.c_str(); }

extern "C" int QuorixQueryCleanup(void) {
  std::lock_guard<std::mutex> lock(gFolderMutex);
  gFolder.reset();
  return 0;
}

#include "Server/Windows/QuorixServer/relay/receipt_store.h"

#include <vector>

#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/relay/store_streams.h"
#include "Server/Windows/QuorixServer/relay/unsent_folder.h"

namespace quorix::server {

namespace {

constexpr const char* kFunction = "AddFailedACK";

// The store's entries carry the function's name without quotes.
void logStore(const char* message, const std::string& extra, int error) {
  WriteErrorLog(kFunction, message, extra, error);
}

}  // namespace

std::mutex& receiptStoreMark() {
  static std::mutex mark;
  return mark;
}

std::uint32_t AddFailedACK(const UnsentAckRecord& record) {
  std::lock_guard<std::mutex> busy(receiptStoreMark());
  const platform::FileStatus folder = makeUnsentFolder();
  if (!folder.ok()) {
    logStore("Create Document file failed", unsentFolder(), folder.error);
    return 0xFFFE;
  }
  std::vector<std::uint8_t> bytes;
  if (PackAckRecord(record, bytes) != 1) {
    logStore("Error UnPackBuffer ", "", 0);
    return 0xFFFE;
  }
  StoreStep step = StoreStep::Open;
  const compound::Result added = addRecordToStore(receiptStorePath(), bytes, step);
  if (added == compound::Result::ok) return 0;
  const char* message = step == StoreStep::Open     ? "Create Document file failed"
                        : step == StoreStep::Stream ? "Error opening stream "
                                                    : "Unable to read to stream ";
  logStore(message, compound::describe(added), 0);
  return 0xFFFE;
}

}  // namespace quorix::server

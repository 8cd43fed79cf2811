#include "Server/Windows/QuorixServer/relay/receipt_store.h"

#include <mutex>
#include <vector>

#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/relay/store_streams.h"
#include "Server/Windows/QuorixServer/relay/unsent_folder.h"

namespace quorix::server {

namespace {

constexpr const char* kReceiptStoreFunction = "AddFailedACK";

// The store's entries carry the function's name without quotes.
void logReceiptStore(ServerContext& context, const char* message, const std::string& extra, int error) {
  WriteErrorLog(context, kReceiptStoreFunction, message, extra, error);
}

}  // namespace

std::uint32_t AddFailedACK(ServerContext& context, const UnsentAckRecord& record) {
  std::lock_guard<std::mutex> busy(context.stores.receipts);
  const platform::FileStatus folder = makeUnsentFolder(context);
  if (!folder.ok()) {
    logReceiptStore(context, "Create Document file failed", unsentFolder(context), folder.error);
    return 0xFFFE;
  }
  std::vector<std::uint8_t> bytes;
  if (PackAckRecord(record, bytes) != 1) {
    logReceiptStore(context, "Error UnPackBuffer ", "", 0);
    return 0xFFFE;
  }
  StoreStep step = StoreStep::Open;
  const compound::Result added = addRecordToStore(context, receiptStorePath(context), bytes, step);
  if (added == compound::Result::ok) return 0;
  const char* message = step == StoreStep::Open     ? "Create Document file failed"
                        : step == StoreStep::Stream ? "Error opening stream "
                                                    : "Unable to read to stream ";
  logReceiptStore(context, message, compound::describe(added), 0);
  return 0xFFFE;
}

}  // namespace quorix::server

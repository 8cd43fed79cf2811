#include "Server/Windows/QuorixServer/relay/note_relay.h"

#include <vector>

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Server/Windows/QuorixServer/core/fatal_exit.h"
#include "Server/Windows/QuorixServer/relay/note_delivery.h"
#include "Server/Windows/QuorixServer/relay/note_reader.h"
#include "Server/Windows/QuorixServer/relay/recipient_lists.h"
#include "Server/Windows/QuorixServer/relay/relay_settings.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/machines/system_list.h"
#include "Server/Windows/QuorixServer/relay/unsent_folder.h"
#include "Server/Windows/QuorixServer/relay/unsent_store.h"

namespace quorix::server {

namespace {

constexpr const char* kDispatcher = "MessageDispatcher";

// Walks one recipient list. lastFailed is kept across the note's lists: a
// name that failed right before gets one attempt, every other name two,
// the second after its address was looked up again.
void deliverToList(ServerContext& context, const std::string& list, const std::vector<std::uint8_t>& frame,
                   const MessageRecord& record, std::string& lastFailed, std::string& failedList) {
  const RelaySettings& settings = context.relay;
  for (const std::string& name : splitRecipients(list)) {
    for (;;) {
      if (!context.state.sleepUnlessStopping(settings.beforeAttempt)) {
        // The server is stopping: the PC is kept for a later delivery.
        failedList += name;
        failedList += ';';
        break;
      }
      if (SendMessageToClientEx(context, name, frame, record) == 0) break;
      WriteMsgLog(context, EventLog::Message, kDispatcher,
                  "Message send failed. Recipient = <" + name + ">; From = <" + record.sender + ">\n");
      WriteErrorLog(context, quotedFunction(kDispatcher), "Unable to send message to the client", "", 0);
      if (name != lastFailed) {
        lastFailed = name;
        RefreshSystemAddress(context, name);
        continue;
      }
      failedList += name;
      failedList += ';';
      break;
    }
  }
}

}  // namespace

int MessageQueue::ReleaseQueueEntry() {
  if (entries_.empty()) return 1;
  entries_.pop_front();
  return 0;
}

int ProcessMessage(ServerContext& context, TcpRequest& request) {
  MessageRecord record;
  if (ReadDataToMessageRecord(context, request, record) != 0) return 1;
  MessageQueue& queue = context.notes;
  // The queue is left empty however the dispatch ends: a note whose relay
  // was cut short by an exception is not relayed again with the next one.
  struct EmptiedAtEnd {
    MessageQueue& queue;
    ~EmptiedAtEnd() {
      while (queue.ReleaseQueueEntry() == 0) {
      }
    }
  } emptied{queue};
  queue.AddToMessageQueue(std::move(record));
  MessageDispatcher(context, queue);
  return 0;
}

int MessageDispatcher(ServerContext& context, MessageQueue& queue) {
  while (!queue.empty()) {
    MessageRecord& record = queue.head();
    std::vector<std::uint8_t> frame;
    std::string failedTo, failedCc, failedThird;
    if (ConstructMessageBuffer(context, record, frame)) {
      std::string lastFailed;
      deliverToList(context, record.to, frame, record, lastFailed, failedTo);
      if (record.hasFullForm()) {
        deliverToList(context, record.cc, frame, record, lastFailed, failedCc);
        deliverToList(context, record.third, frame, record, lastFailed, failedThird);
      }
    } else {
      // A note that cannot be framed reaches nobody; every recipient is reported.
      for (const std::string& name : splitRecipients(record.to)) failedTo += name + ";";
      if (record.hasFullForm()) {
        for (const std::string& name : splitRecipients(record.cc)) failedCc += name + ";";
        for (const std::string& name : splitRecipients(record.third)) failedThird += name + ";";
      }
    }
    record.failedTo = failedTo;
    record.failedCc = failedCc;
    record.failedThird = failedThird;
    if (!record.anyFailed()) {
      deleteBodyFile(context, record.bodyPath);
    } else {
      AddFailedMessage(context, record);  // its failure is logged there; the report still names the PCs
    }
    context.state.sleepUnlessStopping(context.relay.beforeReport);
    if (context.messageKind.load() == kMessageKindNote) {
      SendACKToSender(context, record, failedTo, failedCc, failedThird);
    }
    queue.ReleaseQueueEntry();
  }
  return 0;
}

int SendACKToSender(ServerContext& context, const MessageRecord& record, const std::string& failedTo,
                    const std::string& failedCc, const std::string& failedThird) {
  DeliveryReport report{record.noteId, failedTo, failedCc, failedThird};
  ByteWriter out;
  out.writeU16(MESSAGE_ACK);
  if (!encodeDeliveryReport(report, record.hasFullForm(), out)) {
    ReportFailure(context, "SendACKToSender", "Unable to allocate for buffer", record.to, kSeverityAbandon, EMSGSIZE);
    return 1;
  }
  if (SendMessageToClient(context, record.sender, out.bytes()) != 0) {
    WriteMsgLog(context, EventLog::Message, "SendACKToSender", "Message ACK failed to <" + record.sender + ">\n");
    return 1;
  }
  return 0;
}

}  // namespace quorix::server

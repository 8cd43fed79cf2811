#include "Server/Windows/QuorixServer/relay/note_dispatch.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <shared_mutex>
#include <set>
#include <stdexcept>

#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/machines/system_list.h"
#include "Server/Windows/QuorixServer/relay/delivery_lanes.h"
#include "Server/Windows/QuorixServer/relay/kept_notes.h"
#include "Server/Windows/QuorixServer/relay/note_delivery.h"
#include "Server/Windows/QuorixServer/relay/notice_notes.h"
#include "Server/Windows/QuorixServer/relay/recipient_lists.h"
#include "Server/Windows/QuorixServer/relay/relay_settings.h"
#include "Server/Windows/QuorixServer/relay/unsent_folder.h"
#include "Server/Windows/QuorixServer/relay/unsent_store.h"

namespace quorix::server {

namespace {

constexpr const char* kDispatcher = "MessageDispatcher";

// What an exception says, for the log.
std::string whatOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

// One recipient's delivery (the attempts of note_dispatch.h). False when it
// did not go out, or the server stops first.
bool deliverWithAttempts(ServerContext& context, const std::string& name, const std::vector<std::uint8_t>& frame,
                         const MessageRecord& record, bool oneAttempt) {
  const int attempts = oneAttempt ? 1 : 2;
  const auto failedAttempt = [&] {
    WriteMsgLog(context, EventLog::Message, kDispatcher,
                "Message send failed. Recipient = <" + escapeLogText(name) + ">; From = <" +
                    escapeLogText(record.sender) + ">\n");
    WriteErrorLog(context, quotedFunction(kDispatcher), "Unable to send message to the client", "", 0);
  };
  if (FindSystemByName(context, name).isNone()) {
    WriteErrorLog(context, quotedFunction("SendMessageToClientEx"), "Can't get IP address for:", name, 0);
    failedAttempt();
    return false;
  }
  for (int attempt = 1; attempt <= attempts; ++attempt) {
    // A PC marked silent is not tried, so it is not waited for either.
    if (!context.silentPcs.isSilent(name) && !context.state.sleepUnlessStopping(context.relay.beforeAttempt)) {
      return false;  // the server is stopping: the PC is kept for a later delivery
    }
    const DeliveryOutcome outcome = DeliverMessageToClient(context, name, frame, record);
    if (outcome == DeliveryOutcome::Delivered) return true;
    failedAttempt();
    if (outcome == DeliveryOutcome::Silent || attempt == attempts) return false;
    const IpAddress before = FindSystemByName(context, name);
    RefreshSystemAddress(context, name);
    if (outcome == DeliveryOutcome::NoAnswer) {
      // The address that did not answer is not tried again; a new one is.
      if (FindSystemByName(context, name) == before) return false;
      context.silentPcs.forget(name);
    }
  }
  return false;
}

// The relay of one note (note_dispatch.h). Shared by its deliveries and
// its report; whoever completes the last of them ends it.
class RelayedNote : public std::enable_shared_from_this<RelayedNote> {
 public:
  RelayedNote(ServerContext& context, MessageQueue::Entry entry, int kind, RecipientWalk walk, KeptState kept,
              std::vector<std::uint8_t> frame)
      : context_(context),
        entry_(entry),
        record_(entry->record),
        kind_(kind),
        walk_(std::move(walk)),
        kept_(std::move(kept)),
        body_(bodyFileName(record_.bodyPath)),
        frame_(std::move(frame)),
        delivered_(walk_.names.size(), false),
        failed_(walk_.names.size()),
        left_(walk_.names.size()),
        end_(std::make_shared<RelayEnd>()) {}

  const std::shared_ptr<RelayEnd>& relayEnd() const { return end_; }

  // Under the note lock: every delivery queued at its recipient's lane.
  // False when there is none to queue (no recipient, or no frame).
  bool queueDeliveries() {
    if (walk_.names.empty() || frame_.empty()) return false;
    std::vector<DeliveryLanes::Job> jobs;
    jobs.reserve(walk_.names.size());
    for (std::size_t i = 0; i < walk_.names.size(); ++i) {
      jobs.push_back({walk_.names[i], [this, i] { return deliver(i); }});
    }
    // The batch holds the note until its last delivery has completed. Its
    // deliveries take the share of the address the note came from.
    context_.deliveryLanes.deliver(
        std::move(jobs), context_.relay.deliveriesPerNote,
        [self = shared_from_this()](std::size_t index, bool delivered, std::exception_ptr error) {
          self->completed(index, delivered, std::move(error));
        },
        kept_.origin);
    return true;
  }

  // Nothing was delivered, and nothing will be: the relay ends here.
  void endWithoutDeliveries() { finish(); }

 private:
  bool deliver(std::size_t i) {
    // A repeated name reads its forerunner's outcome, which ran before it
    // in the same lane.
    const bool oneAttempt = i > 0 && walk_.names[i - 1] == walk_.names[i] && failed_[i - 1];
    const bool delivered = deliverWithAttempts(context_, walk_.names[i], frame_, record_, oneAttempt);
    failed_[i] = !delivered;
    return delivered;
  }

  // On the lane's thread of delivery i, once it has completed.
  void completed(std::size_t index, bool delivered, std::exception_ptr error) {
    try {
      if (error) {
        WriteErrorLog(context_, quotedFunction(kDispatcher), "Delivery abandoned: " + whatOf(error),
                      walk_.names[index], 0);
      }
      {
        std::lock_guard<std::mutex> lock(mutex_);
        delivered_[index] = delivered;
      }
      if (delivered) {
        reachStep(context_.relay, RelayStep::Delivered);
        writeDelivered();
      }
    } catch (const std::exception& e) {
      // The store keeps naming the recipient: it may get the note twice, never none.
      WriteErrorLog(context_, quotedFunction(kDispatcher), std::string("Delivery abandoned: ") + e.what(),
                    walk_.names[index], 0);
    }
    bool last = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      last = --left_ == 0;
    }
    if (last) finish();
  }

  std::vector<bool> deliveredSoFar() {
    std::lock_guard<std::mutex> lock(mutex_);
    return delivered_;
  }

  // The stored record names only the recipients still waiting. Writers of
  // one note take turns; one whose recipients are written already (by a
  // writer after it) writes nothing.
  void writeDelivered() {
    std::lock_guard<std::mutex> turn(storeTurn_);
    if (!kept_.kept || leftStore_) return;
    const std::vector<bool> delivered = deliveredSoFar();
    std::size_t count = 0;
    for (const bool each : delivered) count += each;
    if (count == written_) return;
    setFailedLists(record_, walk_, delivered);
    const KeptUpdate update = updateKeptNote(context_, record_, kept_.origin);
    if (update == KeptUpdate::Left) leftStore_ = true;
    if (update != KeptUpdate::Failed) {
      written_ = count;
      reachStep(context_.relay, RelayStep::StoreUpdated);
    }
  }

  // The relay's last step of the deliveries: the store, the body, the
  // passes asked for meanwhile, and the report.
  // Whatever fails on the way, the relay ends: the note leaves the queue,
  // and its body is no longer under delivery.
  void finish() {
    try {
      settle();
    } catch (const std::exception& e) {
      WriteErrorLog(context_, quotedFunction(kDispatcher), std::string("Relay cut short: ") + e.what(), record_.to, 0);
    }
    std::set<std::string> wanted = context_.unsentStore.index.endDelivery(body_);
    try {
      // The PCs that announced themselves meanwhile and still wait get
      // their passes now, but for those that have not answered since: a
      // pass would try nobody.
      const std::string waiting = record_.failedTo + record_.failedCc + record_.failedThird;
      for (const std::string& pc : wanted) {
        if (FindString(waiting, pc) >= 0 && !context_.silentPcs.isSilent(pc)) ScheduleUnSentMessage(context_, pc);
      }
      if (kind_ == kMessageKindNote) return queueReport();
    } catch (const std::exception& e) {
      WriteErrorLog(context_, quotedFunction(kDispatcher), std::string("Relay cut short: ") + e.what(), record_.to, 0);
    }
    end();
  }

  void settle() {
    std::lock_guard<std::mutex> turn(storeTurn_);
    // A note that cannot be framed reaches nobody; every recipient is reported.
    setFailedLists(record_, walk_, deliveredSoFar());
    if (kept_.kept && !leftStore_ && !record_.anyFailed()) {
      leftStore_ = updateKeptNote(context_, record_, kept_.origin) == KeptUpdate::Left;
    }
    if (leftStore_) {
      reachStep(context_.relay, RelayStep::NoteLeftStore);
      dropBody();
      reachStep(context_.relay, RelayStep::BodyDeleted);
    } else if (!kept_.kept) {
      // Not in the store: the PCs not reached will never get it, which its
      // sender learns from a notice; the body goes now.
      if (record_.anyFailed() && kind_ == kMessageKindNote) {
        std::string recipients = record_.failedTo + record_.failedCc + record_.failedThird;
        if (!recipients.empty() && recipients.back() == ';') recipients.pop_back();
        NoticeFacts facts;
        facts.kind = NoticeKind::NotKept;
        facts.sender = record_.sender;
        facts.recipients = std::move(recipients);
        facts.noteTime = record_.receiveTime;
        facts.reason = kept_.diskFull ? RoomRefusal::Disk : kept_.refusal;
        (void)SendNoticeToSender(context_, facts);
      }
      // A body the store may still name stays (one that nothing names goes
      // with the store's sweep of such bodies).
      if (!kept_.inDoubt) dropBody();
    }
  }

  // Deletes the body of a note that left (delivered to everyone, or not
  // stored), where no change of the server's folder meets it: apart from
  // the note lock, which the notes arriving take.
  void dropBody() {
    std::shared_lock<std::shared_mutex> removing(context_.locks.bodyRemovals);
    deleteBodyFile(context_, record_.bodyPath);
  }

  // The sender's delivery report, at the sender's lane; the relay ends
  // once it has gone or failed. A sender marked silent is not waited for.
  void queueReport() {
    const auto send = [this] {
      if (!context_.silentPcs.isSilent(record_.sender) &&
          !context_.state.sleepUnlessStopping(context_.relay.beforeReport)) {
        return false;
      }
      return SendACKToSender(context_, record_, record_.failedTo, record_.failedCc, record_.failedThird) == 0;
    };
    std::vector<DeliveryLanes::Job> report;
    report.push_back({record_.sender, send});
    // The report's batch holds the note until the report completes; it
    // takes the share of the address the note came from, as the note did.
    context_.deliveryLanes.deliver(
        std::move(report), 1,
        [holder = shared_from_this()](std::size_t, bool, std::exception_ptr error) {
          if (error) {
            WriteErrorLog(holder->context_, quotedFunction("SendACKToSender"), "Report abandoned: " + whatOf(error),
                          holder->record_.sender, 0);
          }
          reachStep(holder->context_.relay, RelayStep::ReportSent);
          holder->end();
        },
        kept_.origin);
  }

  // The note leaves the queue of notes being relayed; whoever waits for
  // its end goes on.
  void end() {
    {
      std::lock_guard<std::recursive_mutex> lock(context_.locks.notes);
      context_.notes.ReleaseQueueEntry(entry_);
    }
    end_->markEnded();
  }

 private:
  ServerContext& context_;
  MessageQueue::Entry entry_;
  MessageRecord& record_;  // in the queue entry, until end()
  const int kind_;
  const RecipientWalk walk_;
  const KeptState kept_;
  const std::string body_;
  const std::vector<std::uint8_t> frame_;  // built once, before any delivery; empty when it could not be

  std::mutex mutex_;  // delivered_ and left_
  std::vector<bool> delivered_;
  std::vector<std::atomic<bool>> failed_;  // each delivery's, as it ends: read by the repeat after it
  std::size_t left_;

  std::mutex storeTurn_;  // the writers of the stored record, and the failed lists
  bool leftStore_ = false;
  std::size_t written_ = 0;  // recipients the stored record no longer names

  std::shared_ptr<RelayEnd> end_;
};

}  // namespace

RecipientWalk recipientsInOrder(const MessageRecord& record) {
  RecipientWalk walk;
  const std::string* lists[] = {&record.to, &record.cc, &record.third};
  const int count = record.hasFullForm() ? 3 : 1;
  for (int list = 0; list < count; ++list) {
    for (std::string& name : splitRecipients(*lists[list])) {
      walk.names.push_back(std::move(name));
      walk.lists.push_back(list);
    }
  }
  return walk;
}

void setFailedLists(MessageRecord& record, const RecipientWalk& walk, const std::vector<bool>& delivered) {
  std::string failed[3];
  for (std::size_t i = 0; i < walk.names.size(); ++i) {
    if (!delivered[i]) failed[walk.lists[i]] += walk.names[i] + ";";
  }
  record.failedTo = std::move(failed[0]);
  record.failedCc = std::move(failed[1]);
  record.failedThird = std::move(failed[2]);
}

std::shared_ptr<RelayEnd> MessageDispatcher(ServerContext& context, MessageRecord record, int kind,
                                            RecipientWalk walk, KeptState kept, InFlightHold inFlight) {
  std::vector<std::uint8_t> frame;
  // A note that cannot be framed reaches nobody (logged).
  (void)ConstructMessageBuffer(context, record, frame);
  std::shared_ptr<RelayedNote> note;
  bool queued = false;
  {
    std::lock_guard<std::recursive_mutex> lock(context.locks.notes);
    const MessageQueue::Entry entry = context.notes.AddToMessageQueue(std::move(record), std::move(inFlight));
    try {
      note = std::make_shared<RelayedNote>(context, entry, kind, std::move(walk), std::move(kept), std::move(frame));
    } catch (...) {
      context.notes.ReleaseQueueEntry(entry);
      throw;
    }
    // Queued in the order the notes were taken up, in every lane at once.
    queued = note->queueDeliveries();
  }
  if (!queued) note->endWithoutDeliveries();
  return note->relayEnd();
}

}  // namespace quorix::server

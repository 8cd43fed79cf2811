#include "Server/Windows/QuorixServer/requests/status_desk.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <mutex>
#include <system_error>

#include "Platform/network/tcp_stream.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/requests/arriving_choice.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/requests/connection_task.h"
#include "Server/Windows/QuorixServer/requests/request_dispatch.h"
#include "Server/Windows/QuorixServer/requests/tcp_request_server.h"
#include "Server/Windows/QuorixServer/requests/worker_pool.h"

namespace quorix::server {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kStatusDeskFunction = "HandleRequest";
// The bytes a request served at once needs: its code and a u16.
constexpr std::size_t kLookBytes = 4;
// Connections taken from the port in one turn, so the waiting ones are
// looked at in between.
constexpr int kAcceptsPerTurn = 64;
// The longest the thread sleeps with nothing to wait for (it is nudged for
// everything that matters; this only bounds a lost nudge).
constexpr std::chrono::milliseconds kIdleWait{60'000};
constexpr std::chrono::milliseconds kFailurePause{100};

}  // namespace

// A request handed to the workers: listed as queued until it starts, so
// that a full queue can make room by closing it first.
class QueuedTask final : public PoolTask {
 public:
  QueuedTask(std::unique_ptr<ConnectionTask> task, std::shared_ptr<HandedOnRequests> queue)
      : task_(std::move(task)), queue_(std::move(queue)) {}
  ~QueuedTask() override { leaveQueue(); }
  QueuedTask(const QueuedTask&) = delete;
  QueuedTask& operator=(const QueuedTask&) = delete;

  void run() override {
    if (leaveQueue()) task_->run();
  }
  void failed(const char* what) noexcept override {
    if (task_) task_->failed(what);
  }
  // Under the queue's lock, from the desk: the connection is closed now and
  // the task does nothing when a worker comes to it.
  void closeToMakeRoom() {
    closed_ = true;
    task_.reset();
  }

 private:
  // Takes the task off the list; false when it was closed to make room.
  bool leaveQueue() {
    if (!queue_) return !closed_;
    {
      std::lock_guard<std::mutex> lock(queue_->mutex);
      std::erase_if(queue_->entries, [this](const HandedOnRequests::Entry& entry) { return entry.task == this; });
      queue_.reset();
    }
    return !closed_;
  }

  std::unique_ptr<ConnectionTask> task_;
  std::shared_ptr<HandedOnRequests> queue_;
  bool closed_ = false;  // written and read under the queue's lock
};

StatusDesk::StatusDesk(TcpRequestServer& server, WorkerPool& pool) : server_(server), pool_(pool) {}

StatusDesk::~StatusDesk() { stop(); }

bool StatusDesk::start() {
  if (thread_.joinable()) return true;
  stopping_ = false;
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void StatusDesk::stop() {
  stopping_ = true;
  nudge_.raise();
  if (thread_.joinable()) thread_.join();
}

void StatusDesk::logAtMostOnceAMinute(Clock::time_point& last, const char* text) {
  const Clock::time_point now = Clock::now();
  if (last != Clock::time_point{} && now - last < std::chrono::minutes(1)) return;
  last = now;
  WriteErrorLog(server_.context(), quotedFunction(kStatusDeskFunction), text, "", EBUSY);
}

void StatusDesk::run() {
  std::vector<int> fds;
  std::vector<std::size_t> ready;
  std::vector<bool> done;
  bool wasStarved = false;
  while (!stopping_.load()) {
    // Lowered before looking, so a change after the look ends the wait.
    nudge_.lower();
    const bool starved = pool_.sourceStarved();
    if (starved && !wasStarved) {
      logAtMostOnceAMinute(busyLogged_, "Every request thread busy: status requests answered at once, others in turn");
    }
    wasStarved = starved;
    fds.clear();
    for (const Waiting& waiting : waiting_) fds.push_back(waiting.task->request().socket.fd());
    // After a shortage of descriptors or memory the port is left alone for
    // a moment: the connection that could not be taken is still waiting.
    const bool listening = starved && Clock::now() >= listenAgainAt_;
    if (listening) fds.push_back(server_.listenerFd());
    Clock::time_point due = Clock::now() + kIdleWait;
    if (!waiting_.empty()) due = std::min(due, waiting_.front().since + kCodeWait);
    if (starved && !listening) due = std::min(due, listenAgainAt_);
    const std::chrono::milliseconds wait =
        std::max(std::chrono::milliseconds(0), std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()));
    const platform::WaitOutcome outcome = platform::waitAnyReadable(fds, &nudge_, wait, ready);
    if (outcome == platform::WaitOutcome::Failed) {
      // Out of memory for the poll, or a descriptor gone bad: the waiting
      // connections are given up rather than polled in a loop, and the
      // next look comes after a pause (or a nudge).
      waiting_.clear();
      (void)platform::waitReadable(nudge_.fd(), nullptr, kFailurePause);
      continue;
    }
    done.assign(waiting_.size(), false);
    bool acceptNow = false;
    if (outcome == platform::WaitOutcome::Readable) {
      for (std::size_t index : ready) {
        if (index == waiting_.size()) {
          acceptNow = true;
        } else if (look(waiting_[index], true) == Look::Done) {
          done[index] = true;
        }
      }
    }
    // Those that sent no code in time are closed, as a request whose peer
    // falls silent is; so are those done with.
    const Clock::time_point now = Clock::now();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < waiting_.size(); ++i) {
      if (done[i] || !waiting_[i].task || now - waiting_[i].since >= kCodeWait) continue;
      if (kept != i) waiting_[kept] = std::move(waiting_[i]);
      ++kept;
    }
    waiting_.resize(kept);
    if (acceptNow) acceptWaiting();
  }
  waiting_.clear();
}

void StatusDesk::acceptWaiting() {
  for (int turn = 0; turn < kAcceptsPerTurn; ++turn) {
    std::unique_ptr<ConnectionTask> task;
    switch (server_.acceptForDesk(task)) {
      case TcpRequestServer::DeskAccept::Taken: break;
      case TcpRequestServer::DeskAccept::Refused: continue;
      case TcpRequestServer::DeskAccept::NoneWaiting: return;
      case TcpRequestServer::DeskAccept::Failed:
        listenAgainAt_ = Clock::now() + kFailurePause;
        return;
    }
    if (waiting_.size() >= kMaxWaiting) {
      // One makes room as among the requests still arriving: by address
      // first, then the one that has waited longest without its code.
      std::vector<ArrivingEntry> entries;
      entries.reserve(waiting_.size());
      for (const Waiting& each : waiting_) entries.push_back({each.task->request().peerAddress, each.since});
      waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(
                                            chooseArrivingToClose(entries, task->request().peerAddress)));
      logAtMostOnceAMinute(closedLogged_, "Request closed: every request thread busy");
    }
    waiting_.push_back({std::move(task), Clock::now(), 0});
    // Its code is usually there already.
    if (look(waiting_.back(), false) == Look::Done) waiting_.pop_back();
  }
}

StatusDesk::Look StatusDesk::look(Waiting& waiting, bool readable) {
  std::uint8_t bytes[kLookBytes];
  std::size_t got = 0;
  const platform::NetStatus status = platform::peekArrived(waiting.task->request().socket, bytes, sizeof bytes, got);
  // Ended before sending anything, or broken: closed without an action, as
  // a worker would.
  if (!status.ok()) return Look::Done;
  const bool ended = readable && got == waiting.seen;  // readable, yet nothing new: the peer has ended its side
  waiting.seen = got;
  switch (servableAtOnce(bytes, got, server_.context().state.ready())) {
    case AtOnce::Serve: serve(std::move(waiting.task)); return Look::Done;
    case AtOnce::WorkerOnly: handOn(std::move(waiting.task)); return Look::Done;
    case AtOnce::NeedsMoreBytes: break;
  }
  if (!ended) return Look::Keep;
  // A code cut short is dropped; a request cut short after its code is
  // left to a worker, which reads what there is and logs it as any other.
  if (got >= 2) handOn(std::move(waiting.task));
  return Look::Done;
}

void StatusDesk::serve(std::unique_ptr<ConnectionTask> task) {
  // Whatever the reply is must go at once: this thread waits for no peer.
  task->request().replyDeadline = Clock::now();
  try {
    task->run();
  } catch (const std::exception& error) {
    task->failed(error.what());
  } catch (...) {
    task->failed("unknown exception");
  }
  ++servedAtOnce_;
}

void StatusDesk::handOn(std::unique_ptr<ConnectionTask> task) {
  const std::uint32_t address = task->request().peerAddress;
  auto queued = std::make_unique<QueuedTask>(std::move(task), queued_);
  bool madeRoom = false;
  {
    std::lock_guard<std::mutex> lock(queued_->mutex);
    if (queued_->entries.size() >= kMaxQueued) {
      // One makes room as among the requests still arriving: by address
      // first, then the one that has waited longest for a worker.
      std::vector<ArrivingEntry> entries;
      entries.reserve(queued_->entries.size());
      for (const HandedOnRequests::Entry& each : queued_->entries) entries.push_back({each.address, each.since});
      const std::size_t closing = chooseArrivingToClose(entries, address);
      queued_->entries[closing].task->closeToMakeRoom();
      queued_->entries.erase(queued_->entries.begin() + static_cast<std::ptrdiff_t>(closing));
      madeRoom = true;
    }
    queued_->entries.push_back({address, Clock::now(), queued.get()});
  }
  if (madeRoom) logAtMostOnceAMinute(closedLogged_, "Request closed: every request thread busy");
  std::unique_ptr<PoolTask> handed = std::move(queued);
  if (pool_.submit(handed)) ++handedOn_;
  // Refused: the pool is stopping; the task, given back, closes the connection.
}

}  // namespace quorix::server

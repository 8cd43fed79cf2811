// One request at a time on a short-lived worker thread of its own.
//
// States: idle -> running (start) -> handed over (the worker stored its
// result and ran the notice) -> idle (collect, on the owner's thread).
//
// The worker builds its result aside and the owner attaches it whole in
// collect, on its own thread: readers there never see a half-built result,
// and nothing the owner reads is freed or changed by the worker. The running
// mark is cleared by collect, on the owner's thread, before the owner acts on
// the result, so a new request can start as soon as the last one is taken.
//
// The notice runs on the worker once the result is stored; it must only
// queue a message for the owner's thread, whose handler then calls collect.
// When the owner goes (or abandons the request) while a worker runs, the
// worker's result and notice are dropped under the same lock, so the worker
// never reaches the owner again. Workers are not waited for: each of their
// network steps has a deadline.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace quorix::client {

enum class StartResult {
  Started,
  Busy,      // a request is running; nothing was started
  NoThread,  // the thread could not be made; nothing runs
};

template <class Result>
class BackgroundRequest {
 public:
  BackgroundRequest() = default;
  ~BackgroundRequest() { abandon(); }
  BackgroundRequest(const BackgroundRequest&) = delete;
  BackgroundRequest& operator=(const BackgroundRequest&) = delete;

  bool running() const { return running_; }

  // Runs work on a new thread, then notice (may be empty) on that thread with
  // the stored result. work must not reach the owner: give it copies of what
  // it needs.
  StartResult start(std::function<Result()> work, std::function<void(const Result&)> notice) {
    if (running_) return StartResult::Busy;
    auto shared = std::make_shared<Shared>();
    try {
      std::thread([shared, work = std::move(work), notice = std::move(notice)] {
        Result result = work();
        std::lock_guard lock(shared->mutex);
        if (shared->abandoned) return;
        shared->result = std::move(result);
        if (notice) notice(*shared->result);
      }).detach();
    } catch (const std::system_error&) {
      return StartResult::NoThread;
    }
    shared_ = std::move(shared);
    running_ = true;
    return StartResult::Started;
  }

  // On the owner's thread: the result of the finished request, which ends
  // it; none while the worker still runs or when no request ran.
  std::optional<Result> collect() {
    if (!running_) return std::nullopt;
    const std::shared_ptr<Shared> shared = shared_;
    std::optional<Result> result;
    {
      std::lock_guard lock(shared->mutex);
      if (!shared->result) return std::nullopt;
      result = std::move(shared->result);
    }
    shared_.reset();
    running_ = false;
    return result;
  }

  // Forgets a running request: its worker ends on its own, its result and
  // notice are dropped.
  void abandon() {
    if (shared_) {
      std::lock_guard lock(shared_->mutex);
      shared_->abandoned = true;
    }
    shared_.reset();
    running_ = false;
  }

 private:
  struct Shared {
    std::mutex mutex;
    bool abandoned = false;
    std::optional<Result> result;
  };
  std::shared_ptr<Shared> shared_;
  bool running_ = false;
};

}  // namespace quorix::client

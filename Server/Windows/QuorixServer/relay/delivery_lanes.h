// The order of what the server sends to each PC's message socket. Every
// note, delivery report and late delivery for a PC is a delivery in that
// PC's lane; a lane's deliveries go out one after another in the order
// they were queued, each lane on a thread of its own, so what is for
// different PCs goes out at once, each at its own pace. A PC that is slow
// to take what it is sent (or never takes it) therefore holds up only what
// is for itself, and every PC gets what is for it in the order the server
// took it up.
//
// The deliveries of one batch (the recipients of one note) are queued in
// one step, so two notes for the same PCs stand in the same order in every
// lane they share; each delivery of a batch goes when its own lane comes to
// it, whatever its other lanes do.
//
// Invariants:
//   - a lane exists while deliveries are queued in it or one of them runs,
//     and then exactly one thread (a task of the lanes' pool) serves it;
//   - every delivery queued completes exactly once: it runs, or (when no
//     thread could be had for its lane) it fails without running;
//   - the lanes' pool is their own, apart from the request threads: a
//     request thread that waits for its batch never holds a thread a lane
//     needs.
// Lanes are named by PC name without regard to case.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Server/Windows/QuorixServer/requests/worker_pool.h"

namespace quorix::server {

class DeliveryLanes {
 public:
  // One delivery: true when it went out. What it throws fails it, and is
  // thrown again to the thread that waits for its batch.
  using Delivery = std::function<bool()>;
  struct Job {
    std::string pcName;
    Delivery send;
  };

  // The deliveries of one batch and, once they have run, their outcomes.
  class Batch {
   public:
    explicit Batch(std::size_t count) : outcomes_(count, false), left_(count) {}
    // Waits until every delivery of the batch has completed; true for each
    // one that went out, in the order they were given. What a delivery
    // threw is thrown here, once all have completed.
    std::vector<bool> wait();
    // Waits as wait() does, and throws nothing.
    void waitUntilDone() noexcept;

   private:
    friend class DeliveryLanes;
    void complete(std::size_t index, bool delivered, std::exception_ptr error = nullptr);

    std::mutex mutex_;
    std::condition_variable done_;
    std::vector<bool> outcomes_;
    std::size_t left_;
    std::exception_ptr error_;  // the first thing a delivery threw
  };

  DeliveryLanes();
  ~DeliveryLanes();
  DeliveryLanes(const DeliveryLanes&) = delete;
  DeliveryLanes& operator=(const DeliveryLanes&) = delete;

  // Queues every job at the back of its PC's lane, all in one step. The
  // caller keeps what the jobs refer to alive until the batch completes.
  std::shared_ptr<Batch> deliver(std::vector<Job> jobs);
  // One delivery, waited for.
  bool deliverNow(const std::string& pcName, Delivery send);

  // Lanes with deliveries queued or running.
  std::size_t busyLanes() const;

 private:
  struct Queued {
    std::shared_ptr<Batch> batch;
    std::size_t index = 0;
    Delivery send;
  };
  class LaneTask;

  // Runs the lane's deliveries until none is left, then ends the lane.
  void serveLane(const std::string& lane);
  // No thread could be had for the lane: its deliveries fail.
  void failLane(const std::string& lane);

  mutable std::mutex mutex_;
  std::map<std::string, std::deque<Queued>> lanes_;
  WorkerPool pool_;
};

}  // namespace quorix::server

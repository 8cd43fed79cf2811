// The order of what the server sends to each PC's message socket. Every
// note, delivery report and late delivery for a PC is a delivery in that
// PC's lane; a lane's deliveries go out one after another in the order
// they were queued, each lane on a thread of its own, so what is for
// different PCs goes out at once, each at its own pace. A PC that is slow
// to take what it is sent (or never takes it) therefore holds up only what
// is for itself, and every PC gets what is for it in the order the server
// took it up.
//
// Whoever queues a batch may wait for it, or be told of each delivery as it
// completes (on the thread that completed it), so that nobody has to wait.
//
// The deliveries of one batch (the recipients of one note) are queued in
// one step, so two notes for the same PCs stand in the same order in every
// lane they share; each delivery of a batch goes when its own lane comes to
// it, whatever its other lanes do. A batch runs at most its share of
// deliveries at once: a lane whose next delivery belongs to a batch that
// has all its share running waits without a thread (parked) until one of
// them ends, so a note to thousands of PCs leaves threads for the others.
//
// The threads are shared between the addresses the deliveries are for (a
// batch's key: the address a note came from, for its deliveries and its
// report; the PC's own, for the late deliveries to it). Of the lanes'
// threads, all but a room kept for first deliveries are shared evenly: a
// key that has deliveries running may start one more only while fewer run
// in all than that part, and while it runs fewer than its share of it (the
// part divided by one more than the keys with deliveries running or
// parked). A key with nothing running may start one whenever a thread is
// left. So a few senders, or a crowd of PCs that read slowly, hold at most
// their shares, and a note to a PC that reads at once goes out at once.
// A lane held back for its key waits parked in its key's list, oldest
// first; when a delivery ends, the key with the fewest running among those
// that may start one goes first.
//
// Invariants:
//   - a lane exists while deliveries are queued in it or one of them runs,
//     and then exactly one thread (a task of the lanes' pool) serves it;
//   - every delivery queued completes exactly once: it runs, or (when no
//     thread could be had for its lane) it fails without running;
//   - a lane is served by a thread, or parked in the list of the batch its
//     next delivery belongs to (its batch has its share running), or in the
//     list of that batch's key (its key may start no more now); a batch's
//     running count, a key's, and the whole count are the numbers of lanes
//     served for one of their deliveries, so every parked lane is woken
//     when a delivery of its batch or of any key ends and its turn has come;
//   - the lanes' pool is their own, apart from the request threads: a
//     request thread that waits for its batch never holds a thread a lane
//     needs.
// Lanes are named by PC name without regard to case.
#pragma once

#include <condition_variable>
#include <cstdint>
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

// How many lanes are served at once, and how many of those threads only a
// key with nothing running may take.
struct DeliveryLaneLimits {
  std::size_t threads = 256;
  std::size_t firstDeliveryRoom = 32;
};

class DeliveryLanes {
 public:
  // One delivery: true when it went out. What it throws fails it, and is
  // thrown again to the thread that waits for its batch.
  using Delivery = std::function<bool()>;
  // Told of each delivery of a batch as it completes: its index, whether it
  // went out and what it threw (null when nothing). Called on the thread
  // that completed it, holding no lock of the lanes: it may queue more. Of
  // one batch, several may run at once. What it throws is dropped.
  using Completion = std::function<void(std::size_t index, bool delivered, std::exception_ptr error)>;
  struct Job {
    std::string pcName;
    Delivery send;
  };

  // The deliveries of one batch and, once they have run, their outcomes.
  class Batch {
   public:
    Batch(std::size_t count, std::size_t share, Completion completed = {}, std::uint32_t key = 0)
        : outcomes_(count, false),
          left_(count),
          onComplete_(std::move(completed)),
          key_(key),
          share_(share == 0 ? 1 : share) {}
    // Waits until every delivery of the batch has completed; true for each
    // one that went out, in the order they were given. What a delivery
    // threw is thrown here, once all have completed.
    std::vector<bool> wait();

   private:
    friend class DeliveryLanes;
    void complete(std::size_t index, bool delivered, std::exception_ptr error = nullptr);

    std::mutex mutex_;
    std::condition_variable done_;
    std::vector<bool> outcomes_;
    std::size_t left_;
    std::exception_ptr error_;  // the first thing a delivery threw
    Completion onComplete_;
    const std::uint32_t key_;  // whose deliveries these are
    // Under the lanes' mutex: deliveries served now, at most share_, and
    // the lanes parked until one of them ends.
    std::size_t share_;
    std::size_t running_ = 0;
    std::deque<std::string> parked_;
  };

  explicit DeliveryLanes(DeliveryLaneLimits limits = {});
  ~DeliveryLanes();
  DeliveryLanes(const DeliveryLanes&) = delete;
  DeliveryLanes& operator=(const DeliveryLanes&) = delete;

  // Queues every job at the back of its PC's lane, all in one step; at most
  // share of them run at once, within the share of key (host order: the
  // address they are for); completed, when given, is told of each as it
  // completes. The caller keeps what the jobs refer to alive until the
  // batch completes.
  std::shared_ptr<Batch> deliver(std::vector<Job> jobs, std::size_t share = SIZE_MAX, Completion completed = {},
                                 std::uint32_t key = 0);
  // One delivery, waited for.
  bool deliverNow(const std::string& pcName, Delivery send, std::uint32_t key = 0);

  // Lanes with deliveries queued or running.
  std::size_t busyLanes() const;
  // Deliveries running now, in all and for one key.
  std::size_t runningDeliveries() const;
  std::size_t runningDeliveries(std::uint32_t key) const;
  // Refuses new deliveries (they fail without running), lets the running
  // lanes end and joins their threads; queued deliveries whose lane has no
  // thread are dropped without completing. Final.
  void stop();

 private:
  struct Queued {
    std::shared_ptr<Batch> batch;
    std::size_t index = 0;
    Delivery send;
  };
  class LaneTask;

  // Runs the lane's deliveries until none is left, then ends the lane, or
  // until its next delivery's batch has its share running: then it parks.
  // The lane's first delivery already counts in its batch's running.
  void serveLane(const std::string& lane);
  // The deliveries of one key running now, and its lanes parked until it
  // may start more.
  struct KeyTurn {
    std::size_t running = 0;
    std::deque<std::string> parked;
  };

  // Under mutex_: a lane whose next delivery belongs to batch, served by
  // no thread, gets one when the batch and its key have room (true: the
  // caller submits its task), or parks in the list of the one without.
  bool admitLocked(const std::string& lane, Batch& batch);
  // Under mutex_: whether a delivery of the key may start now.
  bool keyMayStartLocked(const KeyTurn& key) const;
  // Under mutex_: a delivery of batch ended; the parked lanes that now may
  // run, if any, are added to wake: of its batch first, then of the keys.
  void leaveLocked(Batch& batch, std::vector<std::string>& wake);
  // Under mutex_: the lane parked for a batch or a key, if it still waits
  // for it, or null.
  Batch* parkedBatchLocked(const std::string& lane) const;
  void start(std::vector<std::string> lanes);
  // No thread could be had for the lane: its deliveries fail.
  void failLane(const std::string& lane);

  struct Lane {
    std::deque<Queued> queue;
    bool served = false;  // a thread serves it (or is about to); otherwise parked
  };

  const DeliveryLaneLimits limits_;
  mutable std::mutex mutex_;
  std::map<std::string, Lane> lanes_;
  std::map<std::uint32_t, KeyTurn> keys_;  // the keys with deliveries running or lanes parked
  std::size_t running_ = 0;                 // deliveries running, of every key
  WorkerPool pool_;
};

}  // namespace quorix::server

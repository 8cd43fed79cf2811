// Every request worker of the real QuorixServer on the simulated LAN kept
// busy the way a PC of the LAN can, whatever else the server does: the PC
// files an inventory of nearly the largest size under its own name, then
// asks for that machine's information on more connections than the server
// has workers, each with a receive buffer far too small for the answer, and
// reads nothing. Each worker then waits with its reply until the reply's
// time-out. A connection is opened again once it has been held for
// kHeldFor, so the workers stay busy for as long as the test needs.
//
// The server must let the PC hold that many connections
// (MaxConnectionsPerAddress), and the test process, whose descriptors
// these connections are, must allow them (descriptor_limit.h) before it
// starts the server.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

#include "Platform/lan/lan_harness.h"
#include "Platform/network/wake_signal.h"

namespace quorix::server::testing {

class BusyWorkers {
 public:
  static constexpr std::size_t kConnections = 1100;  // the server has 1,024 workers
  static constexpr std::chrono::seconds kHeldFor{20};

  BusyWorkers(const lan::SimulatedLan& lan, const std::string& serverPc, const std::string& pc);
  ~BusyWorkers() { stop(); }
  BusyWorkers(const BusyWorkers&) = delete;
  BusyWorkers& operator=(const BusyWorkers&) = delete;

  // Files the inventory and opens the connections; true once every one has
  // sent its request (why says what failed otherwise). The connections are
  // held until stop(), at most three minutes.
  bool start(std::string& why);
  void stop();

  // How many answers the server had sent when its information was asked
  // for by a reader that reads: the size the held connections wait for.
  std::size_t replySize() const { return replySize_; }

 private:
  void hold();

  const lan::SimulatedLan& lan_;
  std::string serverPc_;
  std::string pc_;
  std::size_t replySize_ = 0;
  std::atomic<std::size_t> opened_{0};
  platform::WakeSignal stop_;
  std::thread holder_;
};

}  // namespace quorix::server::testing

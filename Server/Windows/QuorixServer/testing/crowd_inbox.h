// The message socket (port 6504) of a stranger's PC on the simulated LAN,
// which takes what the server sends to it, under any of its names and
// addresses, as the test wants: it takes every connection and never reads
// it, takes none (they wait in its queue of one), or reads every one at a
// slow rate of its own, each on a thread of its own, keeping nothing. Once
// released it takes and reads every connection at once, one after another,
// and counts the whole notes of the sender it was given, by note id,
// without keeping them. Every wait here is bounded; the destructor ends
// them all.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Platform/lan/lan_harness.h"
#include "Platform/network/socket.h"
#include "Platform/network/wake_signal.h"

namespace quorix::server::testing {

class CrowdInbox {
 public:
  enum class Until { AcceptsNeverReads, NeverAccepts, ReadsSlowly };

  // Listens on port 6504 of the PC; ReadsSlowly reads each connection at
  // bytesPerSecond. listening() tells whether the port could be opened.
  CrowdInbox(const lan::SimulatedLan& lan, const std::string& pc, Until until, std::string sender,
             std::size_t bytesPerSecond = 0);
  ~CrowdInbox();
  CrowdInbox(const CrowdInbox&) = delete;
  CrowdInbox& operator=(const CrowdInbox&) = delete;

  bool listening() const { return listener_.valid(); }
  // From now on it takes every connection at once and reads it whole, as a
  // client does.
  void release();
  std::size_t accepted() const { return accepted_.load(); }
  // Connections read to their end.
  std::size_t ended() const { return ended_.load(); }
  // Connections taken and not yet read to their end.
  std::size_t open() const { return accepted_.load() - ended_.load(); }
  // The whole notes of the sender read at once so far, by note id.
  std::size_t notes() const;

 private:
  void run();
  void readAtOnce(platform::Socket& connection);
  void readSlowly(platform::Socket connection);
  void countNote(const std::vector<std::uint8_t>& bytes);

  platform::Socket listener_;
  const Until until_;
  const std::string sender_;
  const std::size_t bytesPerSecond_;
  std::atomic<bool> released_{false};
  std::atomic<std::size_t> accepted_{0};
  std::atomic<std::size_t> ended_{0};
  platform::WakeSignal stop_;
  mutable std::mutex mutex_;
  std::set<std::uint32_t> ids_;
  std::vector<std::thread> slowReaders_;
  std::thread acceptor_;
};

}  // namespace quorix::server::testing

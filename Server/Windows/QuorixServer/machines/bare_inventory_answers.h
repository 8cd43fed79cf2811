// The PCs whose client answered an inventory poll with the SYSTEM_INFO code
// alone: a client that could not build its inventory answers so, and the
// server then has nothing to store. Such an answer is no broken upload, and
// it comes again at every poll: error.log names each PC once, and again
// only after the PC has sent an inventory since.
//
// Kept by peer address, at most kMaxBareInventoryPcs of them (past that the
// record starts afresh, so a crowd of addresses costs lines, never memory).
// Every member may be called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_set>

namespace quorix::server {

inline constexpr std::size_t kMaxBareInventoryPcs = 65'536;

class BareInventoryAnswers {
 public:
  // Records a bare answer from address (host order); true when it is to be
  // logged: the first since the server started or since the PC last sent
  // an inventory.
  bool answeredBare(std::uint32_t address);
  // An inventory came from address: its next bare answer is logged again.
  void inventoryCame(std::uint32_t address);

 private:
  std::mutex mutex_;
  std::unordered_set<std::uint32_t> logged_;
};

}  // namespace quorix::server

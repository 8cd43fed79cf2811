// Numbers that name body files and store streams: the local date as
// year x 10,000 + month (from 0) x 100 + day, plus hour x r1 + minute x r2
// + second x r3, where r1 to r3 are three successive values (0 to 32,767)
// of an unseeded pseudo-random sequence shared by the whole server.
//
// A number can repeat (two notes in one second can draw the same sum), so
// callers create files and streams with "fail if it exists" and draw again.
#pragma once

#include <cstdint>
#include <mutex>

namespace quorix::server {

struct ServerContext;

// The classic linear congruential sequence of the C runtime, never seeded.
class UniqueNumbers {
 public:
  // The next value, 0 to 32,767.
  int next();

 private:
  std::mutex mutex_;
  std::uint32_t state_ = 1;
};

// A number drawn from the context's sequence at the time of its clock.
std::uint32_t MakeUniqueNumber(ServerContext& context);

// How many numbers a caller draws before it gives up on a free name.
inline constexpr int kUniqueNameAttempts = 1000;

}  // namespace quorix::server

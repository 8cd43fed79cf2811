// Numbers that name body files and store streams: the local date as
// year x 10,000 + month (from 0) x 100 + day, plus hour x r1 + minute x r2
// + second x r3, where r1 to r3 are three successive values (0 to 32,767)
// of a pseudo-random sequence shared by the whole server.
//
// The sequence is seeded anew in every process: with one seed for all, a
// server whose clock repeats the times of an earlier run (a clock set back,
// a machine without a battery) draws that run's names again, all of them
// taken by the files and streams it left.
//
// A number can repeat (two notes in one second can draw the same sum), so
// callers create files and streams with "fail if it exists" and draw again.
#pragma once

#include <cstdint>
#include <mutex>

namespace quorix::server {

struct ServerContext;

// The classic linear congruential sequence of the C runtime.
class UniqueNumbers {
 public:
  // Seeded from the system's random source.
  UniqueNumbers();
  explicit UniqueNumbers(std::uint32_t seed) : state_(seed) {}

  // The next value, 0 to 32,767.
  int next();

 private:
  std::mutex mutex_;
  std::uint32_t state_;
};

// A number drawn from the context's sequence at the time of its clock.
std::uint32_t MakeUniqueNumber(ServerContext& context);

// How many numbers a caller draws before it gives up on a free name.
inline constexpr int kUniqueNameAttempts = 1000;

}  // namespace quorix::server

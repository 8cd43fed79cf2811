// Numbers that name body files and store streams: the local date as
// year x 10,000 + month (from 0) x 100 + day, plus hour x r1 + minute x r2
// + second x r3, where r1 to r3 are three successive values (0 to 32,767)
// of an unseeded pseudo-random sequence shared by the whole process.
//
// A number can repeat (two notes in one second can draw the same sum), so
// callers create files and streams with "fail if it exists" and draw again.
#pragma once

#include <cstdint>

namespace quorix::server {

std::uint32_t MakeUniqueNumber();

// How many numbers a caller draws before it gives up on a free name.
inline constexpr int kUniqueNameAttempts = 1000;

}  // namespace quorix::server

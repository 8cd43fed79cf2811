// Which of the connections still arriving makes room for one more once
// their bound is reached. By address first: the bound is shared out evenly
// among the addresses that hold arriving connections (the newcomer's
// counted with it), and only an address that holds more than its share
// loses one of its own. When the newcomer's own address is over its share,
// one of its own goes; otherwise one of any address over its share. Among
// those, the one that has gone longest without a byte. Only when no address
// is over its share does the longest silence alone decide.
//
// So a crowd of addresses that each hold many connections makes room among
// themselves, and a PC with a single slow upload keeps it however long it
// pauses between its bytes.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

namespace quorix::server {

struct ArrivingEntry {
  std::uint32_t address;                              // the peer's, host order
  std::chrono::steady_clock::time_point lastByteAt;  // when its last byte came
};

// The index in arriving of the connection to close for a newcomer from
// address newcomer; arriving must not be empty.
std::size_t chooseArrivingToClose(std::span<const ArrivingEntry> arriving, std::uint32_t newcomer);

}  // namespace quorix::server

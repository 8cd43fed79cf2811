#include "Server/Windows/QuorixServer/requests/arriving_choice.h"

#include <unordered_map>

namespace quorix::server {

std::size_t chooseArrivingToClose(std::span<const ArrivingEntry> arriving, std::uint32_t newcomer) {
  std::unordered_map<std::uint32_t, std::size_t> held;
  held.reserve(arriving.size() + 1);
  for (const ArrivingEntry& entry : arriving) ++held[entry.address];
  ++held[newcomer];
  // Over its share: count / total > 1 / addresses, in whole numbers.
  const std::size_t total = arriving.size() + 1;
  const std::size_t addresses = held.size();
  const auto overShare = [&](std::uint32_t address) { return held[address] * addresses > total; };

  const bool ownPays = overShare(newcomer);
  const auto candidate = [&](const ArrivingEntry& entry) {
    return ownPays ? entry.address == newcomer : overShare(entry.address);
  };
  std::size_t chosen = arriving.size();
  std::size_t silentLongest = 0;
  for (std::size_t i = 0; i < arriving.size(); ++i) {
    if (arriving[i].lastByteAt < arriving[silentLongest].lastByteAt) silentLongest = i;
    if (!candidate(arriving[i])) continue;
    if (chosen == arriving.size() || arriving[i].lastByteAt < arriving[chosen].lastByteAt) chosen = i;
  }
  return chosen == arriving.size() ? silentLongest : chosen;
}

}  // namespace quorix::server

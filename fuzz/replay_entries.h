// The fuzz targets that the replay program holds, by name. The build
// generates their table (replay_entries.cpp in the build folder) from the
// targets fuzz/CMakeLists.txt lists.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorix::fuzz {

using ReplayEntry = int (*)(const std::uint8_t* data, std::size_t size);

struct ReplayTarget {
  const char* name;
  ReplayEntry entry;
};

// One entry per target.
extern const ReplayTarget kReplayTargets[];
extern const std::size_t kReplayTargetCount;

}  // namespace quorix::fuzz

// Fixed values of the compound-file format.
#pragma once

#include <cstdint>

namespace quorix::compound {

// Special sector numbers in the allocation tables.
inline constexpr std::uint32_t kMaxRegularSector = 0xFFFFFFFA;
inline constexpr std::uint32_t kDifatSector = 0xFFFFFFFC;
inline constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
inline constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
inline constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
// No directory entry (left, right, child links).
inline constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;

inline constexpr std::uint32_t kHeaderSize = 512;
inline constexpr std::uint32_t kHeaderDifatEntries = 109;
inline constexpr std::uint32_t kDirectoryEntrySize = 128;
inline constexpr std::uint32_t kMiniSectorSize = 64;
inline constexpr std::uint64_t kMiniStreamCutoff = 4096;
// Element names hold at most 31 UTF-16 units plus the terminator.
inline constexpr std::size_t kMaxNameLength = 31;

// Entry kinds of the directory.
inline constexpr std::uint8_t kEntryUnused = 0;
inline constexpr std::uint8_t kEntryStorage = 1;
inline constexpr std::uint8_t kEntryStream = 2;
inline constexpr std::uint8_t kEntryRoot = 5;

inline constexpr std::uint8_t kRed = 0;
inline constexpr std::uint8_t kBlack = 1;

}  // namespace quorix::compound

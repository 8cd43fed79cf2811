// The preferences file: QuorixdatabasePath + "/preferences", exactly 8 bytes,
// u32 TimeSyncOption then u32 MaxLogMB, little-endian.
#pragma once

#include <array>
#include <cstdint>

namespace quorix::server {

struct ServerContext;

struct PreferencesRecord {
  std::uint32_t timeSyncOption = 1;
  std::uint32_t maxLogMB = 2;
};

inline constexpr std::size_t kPreferencesBytes = 8;

std::array<std::uint8_t, kPreferencesBytes> encodePreferences(const PreferencesRecord& record);
// Bytes missing from a shorter file read as zero.
PreferencesRecord decodePreferences(const std::uint8_t* bytes, std::size_t count);

// Reads the file, creating the folder and the file (with 1 and 2) when they
// are missing. When the file can be neither read nor created, shows "Can't
// creat preference file" and leaves the defaults in record.
void SetTimeSyncOption(ServerContext& context, PreferencesRecord& record);
// Replaces the file with record (temporary file, fsync, rename).
void WriteTimeSyncOption(ServerContext& context, const PreferencesRecord& record);

}  // namespace quorix::server

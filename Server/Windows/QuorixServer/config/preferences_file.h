// The preferences file: QuorixdatabasePath + "/preferences", exactly 8 bytes,
// u32 TimeSyncOption then u32 MaxLogMB, little-endian.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace quorix::server {

struct ServerContext;

struct PreferencesRecord {
  std::uint32_t timeSyncOption = 1;
  std::uint32_t maxLogMB = 2;
};

inline constexpr std::size_t kPreferencesBytes = 8;

// The largest log size in megabytes: its size in bytes (MaxLogMB x
// 1,000,000) still fits a signed 32-bit number. A larger stored value is
// read as this one.
inline constexpr std::uint32_t kMaxLogMBLimit = 2147;

std::array<std::uint8_t, kPreferencesBytes> encodePreferences(const PreferencesRecord& record);
// Bytes missing from a shorter file read as zero; a log size above
// kMaxLogMBLimit reads as the limit.
PreferencesRecord decodePreferences(const std::uint8_t* bytes, std::size_t count);

// The box of a preferences file that could not be read or written:
// "SetTimeSyncOption: Can't creat preference file" and the reason.
std::string preferencesFailureText(int errorNumber);

// Reads the file, creating the folder and the file (with 1 and 2) when they
// are missing. When the file can be neither read nor created, shows
// preferencesFailureText and leaves the defaults in record.
void SetTimeSyncOption(ServerContext& context, PreferencesRecord& record);
// Replaces the file with record (temporary file, fsync, rename): true once
// the new file is in place (config/store_file.h). False when it could not
// be put there: the box of preferencesFailureText is shown, the old file
// kept, and *failure (when given) holds the errno that says why.
bool WriteTimeSyncOption(ServerContext& context, const PreferencesRecord& record, int* failure = nullptr);

}  // namespace quorix::server

#include "Server/Windows/QuorixServer/config/preferences_file.h"

#include <algorithm>
#include <vector>

#include "Common/byte_codec.h"
#include "Platform/files/file_io.h"
#include "Server/Windows/QuorixServer/config/data_folders.h"
#include "Server/Windows/QuorixServer/config/store_file.h"
#include "Server/Windows/QuorixServer/core/message_boxes.h"
#include "Server/Windows/QuorixServer/core/server_context.h"

namespace quorix::server {

namespace {

platform::FileStatus writePreferences(ServerContext& context, const std::string& path,
                                      const PreferencesRecord& record) {
  const auto bytes = encodePreferences(record);
  return replaceStoreFile(context, "WriteTimeSyncOption", path, bytes, 0600);
}

}  // namespace

std::array<std::uint8_t, kPreferencesBytes> encodePreferences(const PreferencesRecord& record) {
  std::array<std::uint8_t, kPreferencesBytes> bytes{};
  storeU32(bytes.data(), record.timeSyncOption);
  storeU32(bytes.data() + 4, record.maxLogMB);
  return bytes;
}

PreferencesRecord decodePreferences(const std::uint8_t* bytes, std::size_t count) {
  std::array<std::uint8_t, kPreferencesBytes> padded{};
  for (std::size_t i = 0; i < count && i < kPreferencesBytes; ++i) padded[i] = bytes[i];
  return {loadU32(padded.data()), std::min(loadU32(padded.data() + 4), kMaxLogMBLimit)};
}

std::string preferencesFailureText(int errorNumber) {
  return textWithReason("SetTimeSyncOption: Can't creat preference file", errorNumber);
}

void SetTimeSyncOption(ServerContext& context, PreferencesRecord& record) {
  const ServerSettings settings = context.settings.current();
  if (platform::pathKind(settings.quorixdatabasePath) != platform::PathKind::Folder) {
    MyMkdir(context, settings.quorixdatabasePath);
  }
  const std::string path = serverFilePath(settings, "preferences");
  std::vector<std::uint8_t> bytes;
  platform::FileStatus status = platform::readFilePrefix(path, kPreferencesBytes, bytes);
  if (status.ok()) {
    record = decodePreferences(bytes.data(), bytes.size());
    return;
  }
  if (status.code == platform::FileCode::NotFound) {
    record = PreferencesRecord{};
    status = writePreferences(context, path, record);
    if (status.ok()) return;
  }
  ShowMessageBox(context, preferencesFailureText(status.error), kServerCaption, stopBox());
}

bool WriteTimeSyncOption(ServerContext& context, const PreferencesRecord& record, int* failure) {
  const std::string path = serverFilePath(context.settings.current(), "preferences");
  const platform::FileStatus written = writePreferences(context, path, record);
  if (written.ok()) return true;
  if (failure) *failure = written.error;
  ShowMessageBox(context, preferencesFailureText(written.error), kServerCaption, stopBox());
  return false;
}

}  // namespace quorix::server

#include "Server/Windows/QuorixServer/admin/preferences_change.h"

#include <cerrno>

#include "Server/Windows/QuorixServer/admin/unsigned_field.h"
#include "Server/Windows/QuorixServer/config/preferences_file.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/broadcast.h"
#include "Server/Windows/QuorixServer/core/server_context.h"

namespace quorix::server {

PreferencesValues currentPreferences(ServerContext& context) {
  const ServerSettings settings = context.settings.current();
  return {settings.timeSyncOption == 1, std::to_string(settings.maxLogMB)};
}

PreferencesResult ApplyPreferences(ServerContext& context, bool timeSync, std::string_view maxLogText,
                                   int* writeFailure) {
  context.settings.update([timeSync](ServerSettings& s) { s.timeSyncOption = timeSync ? 1 : 0; });
  if (timeSync) SendTimeToAllClients(context);
  std::uint32_t maxLogMB = 0;
  if (!readUnsignedField(maxLogText, kMaxLogMBLimit, maxLogMB)) {
    WriteErrorLog(context, quotedFunction("PreferencesProc"), "Error in reading values from control",
                  std::string(maxLogText.substr(0, 64)), EINVAL);
    return PreferencesResult::SizeRefused;
  }
  context.settings.update([maxLogMB](ServerSettings& s) { s.maxLogMB = maxLogMB; });
  const ServerSettings settings = context.settings.current();
  return WriteTimeSyncOption(context, {settings.timeSyncOption, settings.maxLogMB}, writeFailure)
             ? PreferencesResult::Saved
             : PreferencesResult::FileNotWritten;
}

}  // namespace quorix::server

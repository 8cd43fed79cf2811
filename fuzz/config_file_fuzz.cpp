// The configuration file qxserver.conf (config/config_file.h) and the
// preferences file: any text applies to the settings without harm (every
// limit stays at least 1); the template written from the settings it gave
// parses to the same paths; any preferences bytes read as a record that
// encodes to their first 8 bytes, the log size capped at its limit, and
// reads back as the same record.
#include <algorithm>

#include "Server/Windows/QuorixServer/config/config_file.h"
#include "Server/Windows/QuorixServer/config/preferences_file.h"
#include "Server/Windows/QuorixServer/config/server_settings.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorix::server;
  ServerSettings settings;
  (void)parseConfigText(std::string_view(reinterpret_cast<const char*>(data), size), settings);
  const std::string written = configTemplateText(settings);
  ServerSettings again;
  (void)parseConfigText(written, again);
  QX_FUZZ_CHECK(again.databasePath == settings.databasePath && again.quorixdatabasePath == settings.quorixdatabasePath);
  // The limits keep a value of at least 1 whatever the text says.
  QX_FUZZ_CHECK(settings.maxConnectionsPerAddress >= 1 && settings.unsentStoreMaxBytes >= 1 &&
                settings.unsentStoreSenderMaxBytes >= 1 && settings.unsentStoreMaxNotes >= 1 &&
                unsentSenderNoteShare(settings) >= 1);

  const PreferencesRecord record = decodePreferences(data, size);
  QX_FUZZ_CHECK(record.maxLogMB <= kMaxLogMBLimit);
  const auto encoded = encodePreferences(record);
  std::uint8_t first[kPreferencesBytes] = {};
  std::copy_n(data, std::min(size, kPreferencesBytes), first);
  QX_FUZZ_CHECK(std::equal(encoded.begin(), encoded.begin() + 4, first));
  const PreferencesRecord back = decodePreferences(encoded.data(), encoded.size());
  QX_FUZZ_CHECK(back.timeSyncOption == record.timeSyncOption && back.maxLogMB == record.maxLogMB);
  const PreferencesRecord stored = decodePreferences(first, kPreferencesBytes);
  if (stored.maxLogMB < kMaxLogMBLimit) QX_FUZZ_CHECK(std::equal(encoded.begin(), encoded.end(), first));
  return 0;
}

// The alert settings file alerts (licences/alert_settings.h): the input is
// the file, decoded from its bytes and read through the server's reader;
// settings that decode encode to bytes that decode to the same settings.
#include "Server/Windows/QuorixServer/licences/alert_settings.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/server_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorix::server;
  const std::vector<std::uint8_t> bytes(data, data + size);
  for (int fields : {kNoteAlertFields, kAllAlertFields}) {
    AlertSettings settings;
    if (!decodeAlertSettings(bytes, settings, fields)) continue;
    if (fields != kAllAlertFields) continue;
    std::vector<std::uint8_t> encoded;
    QX_FUZZ_CHECK(encodeAlertSettings(settings, encoded));
    AlertSettings again;
    QX_FUZZ_CHECK(decodeAlertSettings(encoded, again) && again == settings);
  }
  quorix::fuzz::ServerFolder& folder = quorix::fuzz::serverFolder();
  folder.writeServerFile(kAlertInfoFileName, bytes);
  AlertSettings read;
  (void)ReadAlertSettings(folder.context(), "LLVMFuzzerTestOneInput", read);
  return 0;
}

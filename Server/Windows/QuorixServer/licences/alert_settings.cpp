#include "Server/Windows/QuorixServer/licences/alert_settings.h"

#include <cerrno>
#include <mutex>

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/file_io.h"
#include "Platform/host_names.h"
#include "Platform/named_mutex.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/config/server_settings.h"

namespace quorix::server {

namespace {

void logFailure(const char* function, const char* message, int errorNumber) {
  WriteErrorLog(quotedFunction(function), message, alertInfoFilePath(), errorNumber);
}

}  // namespace

std::string alertInfoFilePath() { return serverFilePath(currentSettings(), kAlertInfoFileName); }

bool encodeAlertSettings(const AlertSettings& s, std::vector<std::uint8_t>& out) {
  ByteWriter file;
  file.writeU32(s.reserved);
  file.writeU32(s.noteAlertsOn);
  if (!file.writeString16(s.noteRecipients)) return false;
  file.writeU32(s.mailAlertsOn);
  if (!file.writeString16(s.mailRecipients)) return false;
  file.writeU32(s.mailMethod);
  if (!file.writeString16(s.smtpServer) || !file.writeString16(s.senderAddress)) return false;
  file.writeU32(s.smtpPort);
  out = file.take();
  return true;
}

bool decodeAlertSettings(const std::vector<std::uint8_t>& bytes, AlertSettings& out, int fields) {
  ByteReader in(bytes);
  AlertSettings s;
  const auto u32 = [&](std::uint32_t& field) { return in.readU32(field) == DecodeError::None; };
  const auto text = [&](std::string& field) { return in.readString16(field) == DecodeError::None; };
  bool ok = u32(s.reserved) && u32(s.noteAlertsOn) && text(s.noteRecipients);
  if (ok && fields > kNoteAlertFields) {
    ok = u32(s.mailAlertsOn) && text(s.mailRecipients) && u32(s.mailMethod) && text(s.smtpServer) &&
         text(s.senderAddress) && u32(s.smtpPort);
  }
  if (ok) out = std::move(s);
  return ok;
}

std::uint32_t IsAlertInfoFilePresent() {
  switch (platform::pathKind(alertInfoFilePath())) {
    case platform::PathKind::Missing: return 0;
    case platform::PathKind::Folder:
      logFailure("IsAlertInfoFilePresent", "Alert Info file exist as a directory", EISDIR);
      return kResultError;
    default: return 1;
  }
}

std::uint32_t CreateAlertInfoFile() {
  std::lock_guard<std::recursive_mutex> lock(platform::namedMutex(kMutexAlerts));
  AlertSettings defaults;
  // The host name stands for the Windows computer name: notes go to this
  // machine's own client. It is not cut to 15 characters, as Linux names
  // may be longer and the note must reach the machine as it is known.
  const platform::LookupStatus named = platform::localHostName(defaults.noteRecipients);
  if (!named.ok()) {
    logFailure("CreateAlertInfoFile", "Unable to get computer name", named.error);
    return kResultError;
  }
  return WriteAlertSettings("CreateAlertInfoFile", defaults);
}

std::uint32_t ReadAlertSettings(const char* function, AlertSettings& out, int fields) {
  std::lock_guard<std::recursive_mutex> lock(platform::namedMutex(kMutexAlerts));
  std::vector<std::uint8_t> bytes;
  const platform::FileStatus read = platform::readWholeFile(alertInfoFilePath(), kMaxAlertInfoBytes, bytes);
  if (!read.ok()) {
    logFailure(function, "Unable to create alert file", read.error != 0 ? read.error : EFBIG);
    return kResultError;
  }
  if (!decodeAlertSettings(bytes, out, fields)) {
    logFailure(function, "Unable to read from alert file", EILSEQ);
    return kResultError;
  }
  return 0;
}

std::uint32_t WriteAlertSettings(const char* function, const AlertSettings& settings) {
  std::lock_guard<std::recursive_mutex> lock(platform::namedMutex(kMutexAlerts));
  std::vector<std::uint8_t> bytes;
  if (!encodeAlertSettings(settings, bytes)) {
    logFailure(function, "Unable to write to alert file", EOVERFLOW);
    return kResultError;
  }
  const platform::FileStatus written = platform::replaceFileAtomically(alertInfoFilePath(), bytes);
  if (!written.ok()) {
    logFailure(function, "Unable to create alert file", written.error);
    return kResultError;
  }
  return 0;
}

}  // namespace quorix::server

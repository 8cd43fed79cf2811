#include "Server/Windows/QuorixServer/licences/alert_settings.h"

#include <cerrno>
#include <mutex>

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/files/file_io.h"
#include "Platform/network/host_names.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/config/store_file.h"
#include "Server/Windows/QuorixServer/core/server_context.h"

namespace quorix::server {

namespace {

void logFailure(ServerContext& context, const char* function, const char* message, int errorNumber) {
  WriteErrorLog(context, quotedFunction(function), message, alertInfoFilePath(context), errorNumber);
}

}  // namespace

std::string alertInfoFilePath(ServerContext& context) {
  return serverFilePath(context.settings.current(), kAlertInfoFileName);
}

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

std::uint32_t IsAlertInfoFilePresent(ServerContext& context) {
  switch (platform::pathKind(alertInfoFilePath(context))) {
    case platform::PathKind::Missing: return 0;
    case platform::PathKind::Folder:
      logFailure(context, "IsAlertInfoFilePresent", "Alert Info file exist as a directory", EISDIR);
      return kResultError;
    default: return 1;
  }
}

std::uint32_t CreateAlertInfoFile(ServerContext& context) {
  std::lock_guard<std::recursive_mutex> lock(context.locks.alerts);
  AlertSettings defaults;
  // The computer name, cut as the list of systems cuts the names it files
  // (at the first "."), so that a fully qualified host name still names this
  // machine's own client.
  const platform::LookupStatus named = platform::localComputerName(defaults.noteRecipients);
  if (!named.ok()) {
    logFailure(context, "CreateAlertInfoFile", "Unable to get computer name", named.error);
    return kResultError;
  }
  return WriteAlertSettings(context, "CreateAlertInfoFile", defaults);
}

std::uint32_t ReadAlertSettings(ServerContext& context, const char* function, AlertSettings& out, int fields) {
  std::lock_guard<std::recursive_mutex> lock(context.locks.alerts);
  std::vector<std::uint8_t> bytes;
  const platform::FileStatus read = platform::readWholeFile(alertInfoFilePath(context), kMaxAlertInfoBytes, bytes);
  if (!read.ok()) {
    logFailure(context, function, "Unable to create alert file", read.error != 0 ? read.error : EFBIG);
    return kResultError;
  }
  if (!decodeAlertSettings(bytes, out, fields)) {
    logFailure(context, function, "Unable to read from alert file", EILSEQ);
    return kResultError;
  }
  return 0;
}

std::uint32_t WriteAlertSettings(ServerContext& context, const char* function, const AlertSettings& settings,
                                 int* failure) {
  std::lock_guard<std::recursive_mutex> lock(context.locks.alerts);
  std::vector<std::uint8_t> bytes;
  if (!encodeAlertSettings(settings, bytes)) {
    logFailure(context, function, "Unable to write to alert file", EOVERFLOW);
    if (failure) *failure = EOVERFLOW;
    return kResultError;
  }
  const platform::FileStatus written = replaceStoreFile(context, function, alertInfoFilePath(context), bytes);
  if (!written.ok()) {
    logFailure(context, function, "Unable to create alert file", written.error);
    if (failure) *failure = written.error;
    return kResultError;
  }
  return 0;
}

}  // namespace quorix::server

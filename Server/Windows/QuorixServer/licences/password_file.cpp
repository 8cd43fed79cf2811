#include "Server/Windows/QuorixServer/licences/password_file.h"

#include <cerrno>
#include <mutex>
#include <vector>

#include "Common/administrator_account.h"
#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/files/file_io.h"
#include "Platform/processes/password_crypt.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/config/store_file.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/licences/text_case.h"

namespace quorix::server {

namespace {

void logPasswordFileFailure(ServerContext& context, const char* function, const char* message, const std::string& extra,
                            int errorNumber) {
  WriteErrorLog(context, quotedFunction(function), message, extra, errorNumber);
}

}  // namespace

std::string HashPassword(const std::string& password) {
  std::string hashed;
  if (platform::cryptPassword(password, kPasswordSalt, hashed) != platform::CryptCode::Ok) return {};
  return hashed;
}

std::string passwordFilePath(ServerContext& context) {
  return serverFilePath(context.settings.current(), kPasswordFileName);
}

std::uint32_t IsPasswordFilePresent(ServerContext& context) {
  switch (platform::pathKind(passwordFilePath(context))) {
    case platform::PathKind::Missing: return 0;
    case platform::PathKind::Folder:
      logPasswordFileFailure(context, "IsPasswordFilePresent", "Password file exist as a directory",
                             passwordFilePath(context), EISDIR);
      return kResultError;
    default: return 1;
  }
}

std::uint32_t CreatePasswordFile(ServerContext& context, const std::string& user, const std::string& password,
                                 int* failure) {
  std::lock_guard<std::recursive_mutex> lock(context.locks.password);
  const std::string path = passwordFilePath(context);
  const std::string hash = HashPassword(password);
  ByteWriter file;
  file.writeU32(0);
  file.writeU32(1);
  if (hash.empty() || !file.writeString16(user) || !file.writeString16(hash)) {
    logPasswordFileFailure(context, "CreatePasswordFile", "Unable to create password file", path, EINVAL);
    if (failure) *failure = EINVAL;
    return kResultError;
  }
  // Through a temporary copy: a failed write keeps the old account.
  const platform::FileStatus written = replaceStoreFile(context, "CreatePasswordFile", path, file.bytes(), 0600);
  if (!written.ok()) {
    logPasswordFileFailure(context, "CreatePasswordFile", "Unable to create password file", path, written.error);
    if (failure) *failure = written.error;
    return kResultError;
  }
  return 0;
}

std::uint32_t ValidateUserPassword(ServerContext& context, const std::string& user, const std::string& hash) {
  std::lock_guard<std::recursive_mutex> lock(context.locks.password);
  const std::string path = passwordFilePath(context);
  std::vector<std::uint8_t> bytes;
  const platform::FileStatus read = platform::readWholeFile(path, kMaxPasswordFileBytes, bytes);
  if (!read.ok()) {
    logPasswordFileFailure(context, "ValidateUserPassword", "Unable to open password file", path, read.error);
    return kResultError;
  }
  ByteReader in(bytes);
  std::uint32_t reserved = 0, count = 0;
  if (in.readU32(reserved) != DecodeError::None || in.readU32(count) != DecodeError::None) {
    logPasswordFileFailure(context, "ValidateUserPassword", "Unable to read password file", path, EILSEQ);
    return kResultError;
  }
  if (count == 0) {
    logPasswordFileFailure(context, "ValidateUserPassword", "Irregular exit from FOR loop", path, 0);
    return kResultError;
  }
  for (std::uint32_t entry = 0; entry < count; ++entry) {
    std::string storedUser, storedHash;
    // A count larger than the entries present ends in a read failure here,
    // never in a read beyond the file.
    if (in.readString16(storedUser) != DecodeError::None || in.readString16(storedHash) != DecodeError::None) {
      logPasswordFileFailure(context, "ValidateUserPassword", "Unable to read password file", path, EILSEQ);
      return kResultError;
    }
    if (!equalsNoCase(storedUser, user)) continue;
    if (storedHash == hash) return 1;
    logPasswordFileFailure(context, "ValidateUserPassword", "Password mismatch", user, 0);
    return kResultWrongPassword;
  }
  logPasswordFileFailure(context, "ValidateUserPassword", "Username not found", user, 0);
  return kResultUserNotFound;
}

}  // namespace quorix::server

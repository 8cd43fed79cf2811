#include "Server/Windows/QuorixServer/admin/password_change.h"

#include <cerrno>

#include "Common/administrator_account.h"
#include "Common/wire_codes.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/message_boxes.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/licences/password_file.h"

namespace quorix::server {

namespace {

constexpr const char* kPasswordChangeFunction = "ConfigPasswordDialogProc";

std::string field(const std::string& text) { return text.substr(0, kPasswordFieldLimit); }

}  // namespace

PasswordChangeResult ChangeAdministratorPassword(ServerContext& context, const std::string& current,
                                                 const std::string& newPassword, const std::string& confirmation,
                                                 int* writeFailure) {
  const std::string hash = HashPassword(field(current));
  const std::uint32_t validation =
      hash.empty() ? kResultError : ValidateUserPassword(context, kAdministratorUserName, hash);
  if (validation == kResultWrongPassword) {
    std::string time = ctimeText(context.clock->now());
    if (!time.empty() && time.back() == '\n') time.pop_back();
    WriteMsgLog(context, EventLog::Server, kPasswordChangeFunction,
                "<" + time + "> - Password specified is incorrect\n");
    return PasswordChangeResult::WrongPassword;
  }
  if (validation == kResultUserNotFound) {
    WriteErrorLog(context, quotedFunction(kPasswordChangeFunction), "Password file is corrupted",
                  kAdministratorUserName, ENOENT);
    return PasswordChangeResult::FileCorrupted;
  }
  // Only a real match goes on: any other verdict is an error, never a pass.
  if (validation != 1) {
    WriteErrorLog(context, quotedFunction(kPasswordChangeFunction), "Error in password validation",
                  kAdministratorUserName, EIO);
    return PasswordChangeResult::ValidationError;
  }
  if (field(newPassword) != field(confirmation)) return PasswordChangeResult::Mismatch;
  if (CreatePasswordFile(context, kAdministratorUserName, field(newPassword), writeFailure) != 0) {
    return PasswordChangeResult::WriteFailed;
  }
  return PasswordChangeResult::Changed;
}

AdminNotice passwordChangeNotice(PasswordChangeResult result, int writeFailure) {
  switch (result) {
    case PasswordChangeResult::Changed: return informationNotice("Password changed successfully");
    case PasswordChangeResult::WrongPassword: return stopNotice("Password specified is incorrect");
    case PasswordChangeResult::FileCorrupted: return stopNotice("Password file is corrupted");
    case PasswordChangeResult::ValidationError: return stopNotice("Error in password validation");
    case PasswordChangeResult::Mismatch:
      return stopNotice("The passwords you typed don't match. Please type and confirm the\npassword again.");
    case PasswordChangeResult::WriteFailed: return stopNotice(textWithReason("Error changing password", writeFailure));
  }
  return stopNotice("Error in password validation");
}

}  // namespace quorix::server

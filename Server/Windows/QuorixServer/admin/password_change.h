// The change of the administrator's password from the tray's "Configure
// Password..." dialog and the control tool: the current password must match
// before the new one, typed twice alike, replaces it.
#pragma once

#include <string>
#include <vector>

#include "Server/Windows/QuorixServer/admin/admin_notice.h"

namespace quorix::server {

struct ServerContext;

// The password fields hold at most this many characters (all that the
// password hash reads); longer texts are cut to it, as the fields cut them.
inline constexpr std::size_t kPasswordFieldLimit = 8;

enum class PasswordChangeResult {
  Changed,
  WrongPassword,    // the current password does not match (server.log line)
  FileCorrupted,    // the file lacks the administrator (error.log line)
  ValidationError,  // the file cannot be read, or the check gave no verdict (error.log line)
  Mismatch,         // the new password and its confirmation differ
  WriteFailed,      // the new password could not be stored; the old one stays
};

// Checks current against the password file and, only on a real match and
// when newPassword equals confirmation exactly, stores newPassword (an empty
// one too) for the administrator. Changed once the new file is in place;
// WriteFailed with *writeFailure (when given) the errno that says why.
PasswordChangeResult ChangeAdministratorPassword(ServerContext& context, const std::string& current,
                                                 const std::string& newPassword, const std::string& confirmation,
                                                 int* writeFailure = nullptr);

// The box the dialog shows for a result; a failed write says why.
AdminNotice passwordChangeNotice(PasswordChangeResult result, int writeFailure = 0);

}  // namespace quorix::server

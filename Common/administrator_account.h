// The one administrator account that the server's password file holds and
// every client login names. Server and client share these constants: the
// client sends the user name in each login block and hashes the typed
// password with the same salt, so that only the hash ever travels.
#pragma once

namespace quorix {

// Compared without regard to case by the server.
inline constexpr const char* kAdministratorUserName = "admin";
// The password the server's first start stores for the account.
inline constexpr const char* kDefaultAdministratorPassword = "tavik";
// The fixed two-character salt of the traditional DES crypt(3) hash.
inline constexpr const char* kPasswordSalt = "QZ";

}  // namespace quorix

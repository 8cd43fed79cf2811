// The one-way hash of passwords: libcrypt's crypt(3), whose method the salt
// selects (a two-character salt gives the traditional DES hash of 13
// characters). Safe to call from several threads at once.
#pragma once

#include <string>
#include <string_view>

namespace quorix::platform {

enum class CryptCode {
  Ok,
  Refused,  // libcrypt gave no hash (an invalid salt, a key it cannot take)
};

// The hash of key with salt in out; out is unchanged when refused. A key
// holding a NUL is cut there, as crypt(3) reads a C string.
CryptCode cryptPassword(std::string_view key, std::string_view salt, std::string& out);

}  // namespace quorix::platform

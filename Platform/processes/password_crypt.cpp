#include "Platform/processes/password_crypt.h"

#include <crypt.h>

#include <memory>

namespace quorix::platform {

CryptCode cryptPassword(std::string_view key, std::string_view salt, std::string& out) {
  const std::string keyText(key);
  const std::string saltText(salt);
  // crypt_r keeps its state in the caller's block, so threads may hash at
  // the same time. The block is large: keep it off the stack.
  auto data = std::make_unique<crypt_data>();
  const char* hashed = ::crypt_r(keyText.c_str(), saltText.c_str(), data.get());
  // libcrypt reports a failure as NULL or as a string starting with '*'.
  if (hashed == nullptr || hashed[0] == '*') return CryptCode::Refused;
  out = hashed;
  return CryptCode::Ok;
}

}  // namespace quorix::platform

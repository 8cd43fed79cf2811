// The administrator password file "passwd" in the server's own folder:
// u32 reserved (0), u32 entry count, then per account a u16 user-name
// length, the name, a u16 hash length and the crypt(3) hash (no
// terminators), all little-endian and byte-packed.
//
// Invariants:
//   - every read and write of the file holds the context's password lock,
//     and no other lock is taken while it is held;
//   - the file is replaced whole through a temporary copy (written, synced,
//     renamed over the old one), so a failed or interrupted write leaves the
//     old account in place, and one that took the name is in force
//     (config/store_file.h);
//   - nothing is cached: every validation reads the file again;
//   - every length and count read from the file is checked against what the
//     file still holds before it is used.
#pragma once

#include <cstdint>
#include <string>

namespace quorix::server {

struct ServerContext;

inline constexpr const char* kPasswordFileName = "passwd";

// The largest password file read: one account needs a few dozen bytes.
inline constexpr std::size_t kMaxPasswordFileBytes = 1 << 20;

// The crypt(3) hash of password with the fixed salt: 13 characters. Empty
// when libcrypt refuses (the caller treats that as an error).
std::string HashPassword(const std::string& password);

// The password file of the context's settings.
std::string passwordFilePath(ServerContext& context);

// 1 when the file exists and is not a folder; 0 when it does not exist;
// 0xFFFE when a folder has its name (logged).
std::uint32_t IsPasswordFilePresent(ServerContext& context);

// Replaces the file with exactly one account: user and the hash of
// password. 0 once the new file is in place; 0xFFFE on failure (logged),
// the old file kept, and *failure (when given) the errno that says why.
std::uint32_t CreatePasswordFile(ServerContext& context, const std::string& user, const std::string& password,
                                 int* failure = nullptr);

// 1 when an account named user (case ignored) exists and its stored hash
// equals hash byte for byte; 0xFFFD no such user; 0xFFFC wrong hash;
// 0xFFFE when the file cannot be read or is malformed (logged).
std::uint32_t ValidateUserPassword(ServerContext& context, const std::string& user, const std::string& hash);

}  // namespace quorix::server

// The login block that VALIDATE_PASSWORD, GET_SOFTWARE_INFO and
// SET_SOFTWARE_INFO carry right after their request code: a u16 user-name
// length and the name, a u16 hash length and the crypt(3) hash of the typed
// password (no terminators).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quorix::server {

struct ServerContext;
struct TcpRequest;

// The longest user name or hash accepted from a client. The account's name
// is a few letters and a hash 13 characters; anything far longer is refused
// before it is received.
inline constexpr std::size_t kMaxLoginFieldBytes = 256;

// Receives a LoginBlock, each piece in full. 0 with user and hash; 0xFFFE
// when a piece cannot be received or a length is over the cap (logged with
// the client's address, severity 19), and then both are empty.
std::uint32_t ReadUserPassword(ServerContext& context, TcpRequest& request, std::string& user, std::string& hash);

}  // namespace quorix::server

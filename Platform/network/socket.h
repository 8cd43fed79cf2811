// Sockets of the Linux layer: an owning descriptor, IPv4 endpoints in host
// byte order and the set-up calls every program needs. Every call returns a
// NetStatus: a code plus the errno of the call that failed, so a caller can
// log the system's own error number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorix::platform {

enum class NetCode {
  Ok,
  TimedOut,      // the deadline passed before the operation completed
  PeerClosed,    // the peer ended the stream before all bytes arrived
  Truncated,     // a datagram was longer than the buffer given for it
  Refused,       // the request makes no sense (e.g. connecting to 0.0.0.0)
  SystemError,   // a system call failed; NetStatus::error holds its errno
};

struct NetStatus {
  NetCode code = NetCode::Ok;
  int error = 0;

  bool ok() const { return code == NetCode::Ok; }
  static NetStatus success() { return {}; }
  static NetStatus fromErrno(int e) { return {NetCode::SystemError, e}; }
};

const char* describe(NetCode code);

// An IPv4 address and port, both in host byte order.
struct Ipv4Endpoint {
  std::uint32_t address = 0;
  std::uint16_t port = 0;

  friend bool operator==(const Ipv4Endpoint&, const Ipv4Endpoint&) = default;
};

inline constexpr std::uint32_t kAnyAddress = 0;                // INADDR_ANY
inline constexpr std::uint32_t kLoopbackAddress = 0x7F000001;  // 127.0.0.1
inline constexpr std::uint32_t kLimitedBroadcast = 0xFFFFFFFF; // 255.255.255.255

// "a.b.c.d" for a host-order address.
std::string formatDotted(std::uint32_t address);
// Parses "a.b.c.d" strictly; false (out unchanged) on anything else.
bool parseDotted(std::string_view text, std::uint32_t& out);

// Owns one descriptor and closes it when destroyed. Every descriptor is
// opened close-on-exec so that programs we start inherit none of them.
class Socket {
 public:
  Socket() = default;
  explicit Socket(int fd) : fd_(fd) {}
  Socket(Socket&& other) noexcept : fd_(other.release()) {}
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() { close(); }

  int fd() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release();
  void close();
  // Shuts both directions down and closes: how every request connection ends.
  void shutdownAndClose();
  // Closes a connection whose stream is not whole: what was not yet
  // delivered is dropped and the peer sees the connection reset, never an
  // end that looks like a whole stream.
  void resetAndClose();
  // From now on the connection ends in a reset whoever closes it, this
  // program's end included (a kill, a crash): the peer never sees an end
  // that looks like a whole stream, unless closeInOrder is called.
  void resetWhenClosed();
  // Shuts both directions down in order and closes, also after
  // resetWhenClosed: the peer reads the end of the stream.
  void closeInOrder();

 private:
  int fd_ = -1;
};

// Shuts both directions of the socket with this descriptor down without
// closing it: every thread blocked on it wakes, and a listener refuses
// connections from then on. The descriptor stays its owner's to close.
void shutdownBothWays(int fd);
// Shuts the sending direction down: the peer reads the end of the stream.
void shutdownSending(const Socket& socket);
// Shuts the receiving direction of the socket with this descriptor down
// without closing it or telling the peer: every thread waiting to receive
// on it wakes and reads the end of the stream. The descriptor stays its
// owner's to close.
void shutdownReceiving(int fd);

// Two stream sockets connected to each other within this process (a local
// socket pair): what one end sends, the other receives.
NetStatus openConnectedPair(Socket& first, Socket& second);

NetStatus openUdpSocket(Socket& out);
NetStatus openTcpSocket(Socket& out);
// A TCP socket that does not block from the start (no call to make it so).
NetStatus openNonBlockingTcpSocket(Socket& out);
NetStatus bindSocket(const Socket& socket, Ipv4Endpoint local);
NetStatus enableBroadcast(const Socket& socket);
NetStatus enableAddressReuse(const Socket& socket);
NetStatus setNonBlocking(const Socket& socket, bool on);
// TCP_NODELAY: small sends go out at once instead of waiting for the
// peer's acknowledgement of the previous one.
NetStatus disableSendDelay(const Socket& socket);
// SO_RCVBUF: the most the system keeps of what arrived and was not read
// (it doubles the value, and keeps a floor of its own); a peer that reads
// nothing then holds its sender's data back after about that much.
NetStatus limitReceiveBuffer(const Socket& socket, int bytes);
// The address and port the socket is bound to (port 0 binds pick one).
NetStatus localEndpoint(const Socket& socket, Ipv4Endpoint& out);

}  // namespace quorix::platform

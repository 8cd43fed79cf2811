#include "Platform/network/local_socket.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "Platform/files/file_io.h"

namespace quorix::platform {

const std::size_t kMaxLocalSocketPath = sizeof(sockaddr_un{}.sun_path) - 1;

namespace {

bool toAddress(const std::string& path, sockaddr_un& out) {
  if (path.empty() || path.size() > kMaxLocalSocketPath) return false;
  out = {};
  out.sun_family = AF_UNIX;
  std::memcpy(out.sun_path, path.data(), path.size());
  return true;
}

NetStatus openLocalSocket(Socket& out) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return NetStatus::fromErrno(errno);
  out = Socket(fd);
  return NetStatus::success();
}

// Removes a socket file that an earlier run left behind; refuses to touch
// anything else.
NetStatus removeStaleSocket(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT ? NetStatus::success() : NetStatus::fromErrno(errno);
  if (!S_ISSOCK(info.st_mode)) return NetStatus::fromErrno(EEXIST);
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return NetStatus::fromErrno(errno);
  return NetStatus::success();
}

}  // namespace

NetStatus openLocalListener(const std::string& path, Socket& out) {
  sockaddr_un address{};
  if (!toAddress(path, address)) return NetStatus::fromErrno(ENAMETOOLONG);
  const std::size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0) {
    const FileStatus made = makeFolders(path.substr(0, slash), 0700);
    if (!made.ok()) return NetStatus::fromErrno(made.error != 0 ? made.error : ENOTDIR);
  }
  if (NetStatus removed = removeStaleSocket(path); !removed.ok()) return removed;
  Socket socket;
  if (NetStatus opened = openLocalSocket(socket); !opened.ok()) return opened;
  if (::bind(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return NetStatus::fromErrno(errno);
  }
  // Nobody can connect before listen(), so the mode is in place in time.
  if (::chmod(path.c_str(), 0600) != 0) {
    const int error = errno;
    ::unlink(path.c_str());
    return NetStatus::fromErrno(error);
  }
  if (::listen(socket.fd(), 8) != 0) {
    const int error = errno;
    ::unlink(path.c_str());
    return NetStatus::fromErrno(error);
  }
  if (NetStatus s = setNonBlocking(socket, true); !s.ok()) return s;
  out = std::move(socket);
  return NetStatus::success();
}

NetStatus acceptLocalConnection(const Socket& listener, Socket& out, uid_t& peerUser) {
  for (;;) {
    const int fd = ::accept4(listener.fd(), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return {NetCode::TimedOut, errno};
      return NetStatus::fromErrno(errno);
    }
    Socket connection(fd);
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return NetStatus::fromErrno(errno);
    peerUser = credentials.uid;
    out = std::move(connection);
    return NetStatus::success();
  }
}

NetStatus connectLocal(const std::string& path, std::chrono::milliseconds timeout, Socket& out) {
  sockaddr_un address{};
  if (!toAddress(path, address)) return NetStatus::fromErrno(ENAMETOOLONG);
  Socket socket;
  if (NetStatus opened = openLocalSocket(socket); !opened.ok()) return opened;
  // A local connect completes at once or fails at once (a full backlog
  // gives EAGAIN), so the time-out only bounds the retries of a full one.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) break;
    if (errno == EINTR) continue;
    if (errno != EAGAIN || std::chrono::steady_clock::now() >= deadline) return NetStatus::fromErrno(errno);
    ::usleep(10'000);
  }
  out = std::move(socket);
  return NetStatus::success();
}

uid_t currentUserId() { return ::geteuid(); }

}  // namespace quorix::platform

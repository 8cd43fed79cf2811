#include "Server/Windows/QuorixServer/admin/control_server.h"

#include <cerrno>
#include <system_error>

#include "Platform/files/file_io.h"
#include "Platform/network/local_socket.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/server_context.h"

namespace quorix::server {

namespace {

using namespace std::chrono_literals;

// How long one request may take to arrive, and its reply to leave.
constexpr std::chrono::milliseconds kControlTimeout = 10s;
constexpr const char* kControlServerFunction = "ControlServer";

}  // namespace

bool ControlServer::start(const std::string& path) {
  if (thread_.joinable()) return true;
  const platform::NetStatus opened = platform::openLocalListener(path, listener_);
  if (!opened.ok()) {
    WriteErrorLog(context_, quotedFunction(kControlServerFunction), "Unable to open the control socket", path,
                  opened.error);
    return false;
  }
  path_ = path;
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error& error) {
    WriteErrorLog(context_, quotedFunction(kControlServerFunction), "Unable to start the control thread", path,
                  error.code().value());
    listener_.close();
    (void)platform::removeFile(path_);
    return false;
  }
  return true;
}

void ControlServer::stop() {
  wake_.raise();
  if (thread_.joinable()) thread_.join();
  if (listener_.valid()) {
    listener_.close();
    (void)platform::removeFile(path_);
  }
}

void ControlServer::run() {
  for (;;) {
    const platform::WaitOutcome waited = platform::waitReadable(listener_.fd(), &wake_, std::chrono::milliseconds(-1));
    if (waited == platform::WaitOutcome::Woken || wake_.raised()) return;
    if (waited != platform::WaitOutcome::Readable) continue;
    platform::Socket connection;
    uid_t peer = 0;
    const platform::NetStatus accepted = platform::acceptLocalConnection(listener_, connection, peer);
    if (!accepted.ok()) {
      // A shortage (descriptors, memory) passes; waiting a moment keeps a
      // listener that stays readable from spinning meanwhile.
      if (accepted.code != platform::NetCode::TimedOut) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      continue;
    }
    if (peer != platform::currentUserId() && peer != 0) {
      WriteErrorLog(context_, quotedFunction(kControlServerFunction), "Control request from another user refused",
                    std::to_string(peer), EACCES);
      continue;
    }
    serve(connection);
  }
}

void ControlServer::serve(platform::Socket& connection) {
  std::vector<std::uint8_t> body;
  if (!receiveControlFrame(connection, body, kControlTimeout)) return;
  ControlRequest request;
  ControlOutcome outcome;
  const ControlDecode decoded = decodeControlRequest(body, request);
  if (decoded != ControlDecode::Ok) {
    outcome.reply = {false, {std::string("Invalid request: ") + describe(decoded)}};
  } else {
    outcome = executeControlRequest(context_, request);
  }
  std::vector<std::uint8_t> reply;
  if (encodeControlReply(outcome.reply, reply)) (void)sendControlFrame(connection, reply, kControlTimeout);
  connection.close();
  if (outcome.exitAfterReply && hooks_.exit) hooks_.exit();
}

}  // namespace quorix::server

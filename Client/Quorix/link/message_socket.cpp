#include "Client/Quorix/link/message_socket.h"

#include <cerrno>
#include <system_error>

#include "Client/Quorix/settings/client_log.h"
#include "Common/byte_codec.h"
#include "Common/note_frame.h"
#include "Common/wire_codes.h"
#include "Platform/network/tcp_listener.h"
#include "Platform/network/tcp_stream.h"

namespace quorix::client {
namespace {

// The error number to log for a failed read: the system's when there is one,
// else what the failure means.
int errorOf(const platform::NetStatus& status) {
  switch (status.code) {
    case platform::NetCode::TimedOut: return ETIMEDOUT;
    case platform::NetCode::PeerClosed: return ECONNRESET;
    default: return status.error;
  }
}

constexpr LengthPrefixedTexts kAckTexts{"Socket Error! Unable to Receive ACK Message Socket!",
                                         "Unable to Allocate ACK Message Socket!",
                                         "Socket Error! Unable to Receive ACK, Message Socket!"};
constexpr LengthPrefixedTexts kInstallTexts{"Socket Error! Unable to Receive Remote Install Message Socket!",
                                             "Unable to Allocate Remote Install Message Socket!",
                                             "Socket Error! Unable to Receive Remote Install, Message Socket!"};

}  // namespace

bool receiveLengthPrefixed(const platform::Socket& socket, std::uint32_t cap, std::chrono::milliseconds timeout,
                           const LengthPrefixedTexts& texts, std::vector<std::uint8_t>& out) {
  std::uint8_t raw[4];
  const platform::NetStatus got = platform::receiveExact(socket, raw, sizeof raw, timeout);
  if (!got.ok()) {
    LogError(texts.receiveLength, errorOf(got));
    return false;
  }
  const std::uint32_t length = loadU32(raw);
  if (length == 0 || length > cap) {
    LogError(texts.allocate, EMSGSIZE);
    return false;
  }
  // The payload takes memory only as its bytes arrive.
  out.clear();
  const platform::NetStatus payload = platform::receiveAppending(socket, length, timeout, out);
  if (!payload.ok()) {
    LogError(texts.receivePayload, errorOf(payload));
    out.clear();
    return false;
  }
  return true;
}

MessageSocketListener::MessageSocketListener(MessageSocketConfig config, MessageSink& sink, NoteReceiver& notes,
                                             const ServerLink* server)
    : config_(config), sink_(sink), notes_(notes), server_(server) {}

MessageSocketListener::~MessageSocketListener() { stop(); }

void MessageSocketListener::start() { thread_ = std::thread([this] { run(); }); }

bool MessageSocketListener::stop(std::chrono::milliseconds wait) {
  wake_.raise();
  {
    // Under the lock, so that a listener waiting for a free slot sees the
    // wake-up, and no connection is closed meanwhile: every one being served
    // is shut down, and its handler's receive ends at once. A connection
    // accepted after this is not served (the wake-up is seen under the same
    // lock).
    std::lock_guard lock(mutex_);
    for (const int fd : connections_) platform::shutdownReceiving(fd);
  }
  changed_.notify_all();
  // A handler waiting for its sender to become the server gives up.
  if (server_ != nullptr) server_->wakeServerWaits();
  if (thread_.joinable()) thread_.join();
  std::unique_lock lock(mutex_);
  const auto ended = [this] { return handlersRunning_ == 0; };
  if (wait < std::chrono::milliseconds::zero()) {
    changed_.wait(lock, ended);
    return true;
  }
  return changed_.wait_for(lock, wait, ended);
}

void MessageSocketListener::endConnection(platform::Socket& socket, bool shutDownFirst) {
  std::lock_guard lock(mutex_);
  endConnectionLocked(socket, shutDownFirst);
}

void MessageSocketListener::endConnectionLocked(platform::Socket& socket, bool shutDownFirst) {
  if (!socket.valid()) return;
  std::erase(connections_, socket.fd());
  if (shutDownFirst) {
    socket.closeInOrder();
  } else {
    socket.close();
  }
}

int MessageSocketListener::handlersRunning() const {
  std::lock_guard lock(mutex_);
  return handlersRunning_;
}

bool MessageSocketListener::waitForFreeSlot() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return handlersRunning_ < config_.maxConnections || wake_.raised(); });
  return !wake_.raised();
}

std::uint16_t MessageSocketListener::boundPort(std::chrono::milliseconds wait) const {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, wait, [this] { return boundPort_ != 0; });
  return boundPort_;
}

bool MessageSocketListener::waitRetry() {
  return platform::waitReadable(wake_.fd(), nullptr, config_.retryDelay) != platform::WaitOutcome::Readable;
}

bool MessageSocketListener::openListening(platform::Socket& listener) {
  platform::ListenStep step = platform::ListenStep::Socket;
  const platform::NetStatus status = platform::openListener({config_.bindAddress, config_.port}, 5, listener, &step);
  if (status.ok()) return true;
  switch (step) {
    case platform::ListenStep::Socket: LogError("Socket Error! Unable to Create Message Socket!", status.error); break;
    case platform::ListenStep::Bind: LogError("Socket Error! Unable to Bind Message Socket!", status.error); break;
    case platform::ListenStep::Listen: LogError("Socket Error! Unable to Listen, Message Socket!", status.error); break;
  }
  return false;
}

void MessageSocketListener::run() {
  platform::Socket listener;
  // A port still taken, or any other set-up failure, is retried until the
  // program ends: the message socket is the client's only way to get notes.
  while (!openListening(listener)) {
    if (!waitRetry()) return;
  }
  {
    platform::Ipv4Endpoint local;
    platform::localEndpoint(listener, local);
    std::lock_guard lock(mutex_);
    boundPort_ = local.port;
  }
  changed_.notify_all();
  while (!wake_.raised()) {
    // At the limit, further connections wait in the listener's queue until
    // a handler ends.
    if (!waitForFreeSlot()) break;
    const platform::WaitOutcome outcome = platform::waitReadable(listener.fd(), &wake_, std::chrono::milliseconds(-1));
    if (outcome == platform::WaitOutcome::Woken) break;
    platform::Socket connection;
    platform::Ipv4Endpoint peer;
    int error = 0;
    switch (platform::acceptConnection(listener, connection, peer, error)) {
      case platform::AcceptCode::Accepted: {
        const int fd = connection.fd();
        {
          std::lock_guard lock(mutex_);
          // Stopping: the connection is closed unread.
          if (wake_.raised()) break;
          connections_.push_back(fd);
          ++handlersRunning_;
        }
        try {
          std::thread([this, c = std::move(connection), from = peer.address]() mutable {
            MessageSocketHandler(c, from);
            // Told under the lock: a stop that sees no handler left returns
            // only once this thread no longer touches the listener.
            std::lock_guard lock(mutex_);
            endConnectionLocked(c, false);
            --handlersRunning_;
            changed_.notify_all();
          }).detach();
        } catch (const std::system_error& noThread) {
          // No thread for it: the connection closes unserved.
          LogError("Socket Error! Unable to Accept, Message Socket!", noThread.code().value());
          std::lock_guard lock(mutex_);
          std::erase(connections_, fd);
          --handlersRunning_;
        }
        break;
      }
      case platform::AcceptCode::NoneWaiting: break;
      case platform::AcceptCode::Transient:
        LogError("Socket Error! Unable to Accept, Message Socket!", error);
        if (platform::isResourceShortage(error) && !waitRetry()) return;
        break;
      case platform::AcceptCode::Fatal:
        // The listening socket is broken: open a new one after a pause.
        LogError("Socket Error! Unable to Accept, Message Socket!", error);
        listener.close();
        do {
          if (!waitRetry()) return;
        } while (!openListening(listener));
        break;
    }
  }
}

bool MessageSocketListener::fromTheServer(std::uint16_t code, std::uint32_t peerAddress) const {
  switch (code) {
    case COPY_EXECUTE_APP:
    case BACKUP_REQUEST:
      // An order runs a program on this PC: only the connected server may
      // give one.
      return server_ != nullptr && server_->isConnectedServer(peerAddress);
    case MESSAGE:
    case API_MESSAGE:
    case MESSAGE_ACK:
      return server_ != nullptr &&
             server_->isOrBecomesServer(peerAddress, config_.serverWait, [this] { return wake_.raised(); });
    default: return true;  // closed without anything read
  }
}

void MessageSocketListener::MessageSocketHandler(platform::Socket& socket, std::uint32_t peerAddress) {
  std::uint8_t raw[2];
  const platform::NetStatus got = platform::receiveExact(socket, raw, sizeof raw, config_.receiveTimeout);
  if (!got.ok()) {
    LogError("Socket Error! Unable to Receive, Message Socket!", errorOf(got));
    return;
  }
  const std::uint16_t code = loadU16(raw);
  if (!fromTheServer(code, peerAddress)) {
    // Given up because the client ends: no refusal of its sender.
    if (wake_.raised()) return;
    // The line is in the log before the sender sees the connection end.
    refusals_.refuseEach(requestName(code), peerAddress);
    endConnection(socket, false);
    return;
  }
  std::vector<std::uint8_t> payload;
  switch (code) {
    case MESSAGE:
    case API_MESSAGE: {
      // Until the note is filed, however this connection ends (this
      // program's end too), it ends in a reset: the server then keeps the
      // note for a later delivery. Closed in order only once it is filed.
      socket.resetWhenClosed();
      const bool done = code == MESSAGE ? notes_.ReceiveNote(socket, config_.receiveTimeout)
                                        : notes_.ReceiveLibraryNote(socket, config_.receiveTimeout);
      endConnection(socket, done);
      break;
    }
    case MESSAGE_ACK:
      if (receiveLengthPrefixed(socket, kMaxDeliveryReportLength, config_.receiveTimeout, kAckTexts, payload)) {
        endConnection(socket, true);
        sink_.deliveryReport(std::move(payload));
      }
      break;
    case COPY_EXECUTE_APP:
      if (receiveLengthPrefixed(socket, kMaxRemoteInstallOrder, config_.receiveTimeout, kInstallTexts, payload)) {
        endConnection(socket, true);
        sink_.remoteInstall(std::move(payload));
      }
      break;
    case BACKUP_REQUEST:
      endConnection(socket, false);
      sink_.backupRequested();
      break;
    default: break;
  }
}

}  // namespace quorix::client

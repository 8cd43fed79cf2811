#include "Client/Quorix/link/discovery.h"

#include <array>
#include <cerrno>

#include "Client/Quorix/settings/client_log.h"
#include "Client/Quorix/settings/client_settings.h"
#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/network/datagram.h"
#include "Platform/network/host_names.h"

namespace quorix::client {
namespace {

bool timeSyncSetting() {
  bool timeSync = true;
  GetTimeSyncSettings(&timeSync, nullptr, nullptr, nullptr);
  return timeSync;
}

}  // namespace

DiscoveryThread::DiscoveryThread(DiscoveryConfig config, ServerLink& link, LinkUi& ui, platform::Clock& clock,
                                 InventorySource& inventory, TimeZoneSetter* zoneSetter)
    : config_(config),
      link_(link),
      ui_(ui),
      clock_(clock),
      inventory_(inventory),
      zoneSetter_(zoneSetter),
      timeSync_(&timeSyncSetting) {}

DiscoveryThread::~DiscoveryThread() { stop(); }

void DiscoveryThread::start() {
  thread_ = std::thread([this] {
    run();
    // Told under the lock: a stop that sees the end joins a thread that no
    // longer touches this object.
    std::lock_guard lock(mutex_);
    ended_ = true;
    changed_.notify_all();
  });
}

bool DiscoveryThread::stop(std::chrono::milliseconds wait) {
  wake_.raise();
  if (!thread_.joinable()) return true;
  if (wait >= std::chrono::milliseconds::zero()) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, wait, [this] { return ended_; })) return false;
  }
  thread_.join();
  return true;
}

std::uint16_t DiscoveryThread::boundPort(std::chrono::milliseconds wait) const {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, wait, [this] { return boundPort_ != 0; });
  return boundPort_;
}

void DiscoveryThread::SendUdpCode(std::uint16_t code) {
  std::uint8_t bytes[2];
  storeU16(bytes, code);
  std::lock_guard lock(mutex_);
  if (!socket_.valid()) return;
  const platform::NetStatus sent =
      platform::sendDatagram(socket_, {config_.broadcastAddress, config_.serverUdpPort}, bytes);
  if (!sent.ok()) LogError("Socket Error! Unable to send!", sent.error);
}

bool DiscoveryThread::waitRetry() {
  return platform::waitReadable(wake_.fd(), nullptr, config_.retryDelay) != platform::WaitOutcome::Readable;
}

bool DiscoveryThread::setUp() {
  platform::Socket socket;
  platform::NetStatus status = platform::openUdpSocket(socket);
  if (!status.ok()) {
    LogError("Socket Error! Unable to Create Socket!", status.error);
    return false;
  }
  if (status = platform::enableBroadcast(socket); !status.ok()) {
    LogError("Socket Error! Unable to setsockopt!", status.error);
    return false;
  }
  // The machine must know its own name and address before it announces
  // itself: the server files it under that name.
  std::string host;
  if (const platform::LookupStatus named = platform::localHostName(host); !named.ok()) {
    LogError("Socket Error! Unable to Gethostname!", named.error);
    return false;
  }
  std::uint32_t ownAddress = 0;
  if (const platform::LookupStatus found = platform::resolveFirstIpv4(host, ownAddress); !found.ok()) {
    LogError("Socket Error! Unable to get hostbyname!", found.error);
    return false;
  }
  if (status = platform::bindSocket(socket, {config_.bindAddress, config_.clientUdpPort}); !status.ok()) {
    LogError("Socket Error! Unable to bind!", status.error);
    return false;
  }
  platform::Ipv4Endpoint local;
  platform::localEndpoint(socket, local);
  {
    std::lock_guard lock(mutex_);
    socket_ = std::move(socket);
    boundPort_ = local.port;
  }
  changed_.notify_all();
  return true;
}

DiscoveryThread::Received DiscoveryThread::receiveCode(std::uint16_t& code, std::uint32_t& source,
                                                       std::optional<std::chrono::steady_clock::time_point> deadline) {
  std::array<std::uint8_t, kTimeZoneInformationBytes + 1> buffer{};
  for (;;) {
    std::chrono::milliseconds wait(-1);
    if (deadline) {
      // Rounded up: a check is never made before it is due.
      wait = std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
      if (wait.count() <= 0) return Received::DeadlinePassed;
    }
    switch (platform::waitReadable(socket_.fd(), &wake_, wait)) {
      case platform::WaitOutcome::Readable: break;
      case platform::WaitOutcome::TimedOut: return Received::DeadlinePassed;
      case platform::WaitOutcome::Woken:
      case platform::WaitOutcome::Failed: return Received::Stopped;
    }
    platform::ReceivedDatagram datagram;
    const platform::NetStatus status = platform::receiveDatagram(socket_, buffer, datagram);
    // A code is a datagram of exactly two bytes; anything else is not one.
    if (!status.ok() || datagram.size != 2) continue;
    code = loadU16(buffer.data());
    source = datagram.source.address;
    return Received::Code;
  }
}

bool DiscoveryThread::receiveFollowUp(std::uint32_t server, std::span<std::uint8_t> buffer, std::size_t& size) {
  // The follow-up must come from the sender of SYS_TIME within the time-out;
  // whatever another address sends meanwhile is refused and passed over.
  const auto deadline = std::chrono::steady_clock::now() + config_.followUpTimeout;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    if (platform::waitReadable(socket_.fd(), &wake_, left) != platform::WaitOutcome::Readable) return false;
    platform::ReceivedDatagram datagram;
    const platform::NetStatus status = platform::receiveDatagram(socket_, buffer, datagram);
    if (status.code != platform::NetCode::Ok && status.code != platform::NetCode::Truncated) return false;
    if (datagram.source.address != server) {
      refusals_.refuseOnce(kTimeDatagramName, datagram.source.address);
      continue;
    }
    size = status.ok() ? datagram.size : buffer.size();
    return true;
  }
}

ServerAnswer DiscoveryThread::askServer(std::uint32_t server) {
  const ServerAnswer answer = askServerDirectly({server, config_.serverTcpPort}, config_.serverAnswerTimeout);
  if (answer == ServerAnswer::Answered) link_.serverAnswered(server);
  return answer;
}

void DiscoveryThread::timeUpdate(bool serving, std::uint32_t server) {
  bool follow = timeSync_();
  // Anyone can send a datagram with the server's address: the clock follows
  // only a server that answers at that address.
  if (follow && !link_.hasServerAnswered() && askServer(server) != ServerAnswer::Answered) {
    refusals_.refuseOnce(requestName(SYS_TIME), server, kServerDoesNotAnswer);
    follow = false;
  }
  std::array<std::uint8_t, kTimeZoneInformationBytes + 1> buffer{};
  // The two follow-up datagrams: the time, then the zone. Each is read once,
  // whatever its size; one that does not come in time is given up.
  for (const std::size_t expected : {kSystemTimeBytes, kTimeZoneInformationBytes}) {
    std::size_t size = 0;
    if (!receiveFollowUp(server, buffer, size)) return;
    const std::span<const std::uint8_t> bytes(buffer.data(), size);
    if (expected == kSystemTimeBytes) {
      int error = 0;
      const TimeApply applied = applyServerTime(bytes, follow, clock_, &error);
      if (applied == TimeApply::SetFailed) LogError("Unable to set the time from the server!", error);
      if (isApplied(applied)) link_.timeApplied(serving);
    } else if (applyServerZone(bytes, follow, clock_, zoneSetter_) == ZoneApply::SetFailed) {
      LogError("Unable to set the time zone from the server!", EPERM);
    }
  }
}

void DiscoveryThread::finishServerDownCheck() {
  ServerDownCheck check = *serverDownCheck_;
  serverDownCheck_.reset();
  // Another server was taken meanwhile (the watchdog had given this one up).
  if (link_.serverAddress() != check.server) return;
  if (serverIsThere(askServer(check.server))) {
    refusals_.refuseOnce(requestName(SERVERDOWN), check.server, kServerStillAnswers);
    return;
  }
  // Asked again later, counted from the first question's time, before it
  // is believed gone.
  if (++check.asked < config_.serverDownChecks) {
    check.due += config_.serverDownCheckEvery;
    serverDownCheck_ = check;
    return;
  }
  link_.serverStateUpdate(SERVERDOWN);
}

void DiscoveryThread::serve(std::uint16_t code, std::uint32_t source) {
  switch (judgeServingDatagram(code, source, link_.serverAddress(), link_.connected(), link_.formerServer())) {
    case DatagramVerdict::Ignore: return;
    case DatagramVerdict::Refuse: refusals_.refuseOnce(requestName(code), source); return;
    case DatagramVerdict::TakeAndAct: link_.setServerAddress(source); break;
    case DatagramVerdict::Act: break;
    case DatagramVerdict::Check:
      // Later SERVERDOWNs join the check under way.
      if (!serverDownCheck_) {
        serverDownCheck_ = ServerDownCheck{source, std::chrono::steady_clock::now() + config_.serverDownSettle};
      }
      return;
  }
  switch (code) {
    case SYSTEM_INFO:
    case STATUS_POLL:
    case CLIENT_STATUS: PollReply(code, {source, config_.serverTcpPort, config_.pollTimeout}, inventory_); break;
    case SERVER_REPLY:
    case SERVERUP:
    case SERVERDOWN: link_.serverStateUpdate(code); break;
    case SYS_TIME:
      timeUpdate(true, source);
      link_.serverStateUpdate(SYS_TIME);
      break;
    default: break;
  }
}

void DiscoveryThread::run() {
  while (!setUp()) {
    if (!waitRetry()) return;
  }
  // The first broadcast; until it goes out nothing can answer.
  for (;;) {
    std::uint8_t bytes[2];
    storeU16(bytes, CLI_FINDSERVER);
    const platform::NetStatus sent =
        platform::sendDatagram(socket_, {config_.broadcastAddress, config_.serverUdpPort}, bytes);
    if (sent.ok()) break;
    LogError("Socket Error! Unable to send!", sent.error);
    if (!waitRetry()) return;
  }

  std::uint16_t code = 0;
  std::uint32_t source = 0;
  bool found = false;
  while (!found) {
    ui_.setTimer(IDT_DISCOVERY_RETRY, kDiscoveryRetryMs);
    if (receiveCode(code, source) != Received::Code) return;
    // Only an answer names the server; anything else moves nothing.
    found = judgeSearchDatagram(code) == DatagramVerdict::TakeAndAct;
    if (found) {
      link_.setServerAddress(source);
      if (code == SYS_TIME) timeUpdate(false, source);
    }
    ui_.killTimer(IDT_DISCOVERY_RETRY);
  }
  link_.serverFound();

  for (;;) {
    // A check that is due is made even while datagrams keep coming.
    std::optional<std::chrono::steady_clock::time_point> due;
    if (serverDownCheck_) due = serverDownCheck_->due;
    switch (receiveCode(code, source, due)) {
      case Received::Code: serve(code, source); break;
      case Received::DeadlinePassed: finishServerDownCheck(); break;
      case Received::Stopped: return;
    }
  }
}

}  // namespace quorix::client

#include "Client/Quorix/link/fake_server.h"

#include <algorithm>

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/network/datagram.h"
#include "Platform/network/tcp_listener.h"
#include "Platform/network/tcp_stream.h"

namespace quorix::client::testing {

FakeServer::FakeServer() {
  platform::openDatagramSocket({platform::kLoopbackAddress, 0}, false, udp_);
  platform::Ipv4Endpoint local;
  platform::localEndpoint(udp_, local);
  udpPort_ = local.port;
  platform::openListener({platform::kLoopbackAddress, 0}, 16, listener_);
  platform::localEndpoint(listener_, local);
  tcpPort_ = local.port;
  acceptor_ = std::thread([this] { acceptLoop(); });
}

FakeServer::~FakeServer() {
  wake_.raise();
  acceptor_.join();
}

void FakeServer::setGone(bool gone) {
  std::unique_lock lock(mutex_);
  gone_ = gone;
  changed_.raise();
  arrived_.wait(lock, [&] { return isGone_ == gone; });
}

void FakeServer::acceptLoop() {
  std::vector<int> fds;
  std::vector<std::size_t> ready;
  for (;;) {
    changed_.lower();
    {
      std::lock_guard lock(mutex_);
      if (gone_ && listener_.valid()) listener_.close();
      if (!gone_ && !listener_.valid()) platform::openListener({platform::kLoopbackAddress, tcpPort_}, 16, listener_);
      isGone_ = gone_;
    }
    arrived_.notify_all();
    fds = {changed_.fd()};
    if (listener_.valid()) fds.push_back(listener_.fd());
    if (platform::waitAnyReadable(fds, &wake_, std::chrono::hours(1), ready) != platform::WaitOutcome::Readable) {
      if (wake_.raised()) return;
      continue;
    }
    if (std::find(ready.begin(), ready.end(), std::size_t{1}) == ready.end()) continue;  // only changed
    platform::Socket connection;
    platform::Ipv4Endpoint peer;
    int error = 0;
    if (platform::acceptConnection(listener_, connection, peer, error) != platform::AcceptCode::Accepted) continue;
    Bytes all(2);
    std::size_t received = 0;
    (void)platform::receiveExact(connection, all.data(), all.size(), std::chrono::seconds(5), &received);
    all.resize(received);
    if (all.size() == 2 && loadU16(all.data()) == GETVERSION) {
      // The client asks whether the server is there.
      if (answering_.load()) {
        (void)platform::sendAll(connection, kServerVersionBytes, sizeof kServerVersionBytes, std::chrono::seconds(5));
      }
      connection.shutdownAndClose();
      {
        std::lock_guard lock(mutex_);
        ++versionQuestions_;
      }
      arrived_.notify_all();
      continue;
    }
    std::uint8_t byte = 0;
    const bool more = all.size() == 2;  // else the connection already ended
    while (more && platform::receiveExact(connection, &byte, 1, std::chrono::seconds(5)).ok()) all.push_back(byte);
    {
      std::lock_guard lock(mutex_);
      connections_.push_back(std::move(all));
    }
    arrived_.notify_all();
  }
}

void FakeServer::sendTo(std::uint16_t clientPort, const Bytes& bytes) {
  platform::sendDatagram(udp_, {platform::kLoopbackAddress, clientPort}, bytes);
}

void FakeServer::sendCode(std::uint16_t clientPort, std::uint16_t code) {
  Bytes bytes(2);
  storeU16(bytes.data(), code);
  sendTo(clientPort, bytes);
}

bool FakeServer::nextDatagram(Bytes& out, std::chrono::milliseconds timeout, std::uint16_t* sourcePort) {
  if (platform::waitReadable(udp_.fd(), nullptr, timeout) != platform::WaitOutcome::Readable) return false;
  out.assign(256, 0);
  platform::ReceivedDatagram datagram;
  if (!platform::receiveDatagram(udp_, out, datagram).ok()) return false;
  out.resize(datagram.size);
  if (sourcePort != nullptr) *sourcePort = datagram.source.port;
  return true;
}

int FakeServer::versionQuestions() {
  std::lock_guard lock(mutex_);
  return versionQuestions_;
}

bool FakeServer::waitForVersionQuestions(int count, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return arrived_.wait_for(lock, timeout, [&] { return versionQuestions_ >= count; });
}

bool FakeServer::nextConnection(Bytes& out, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  if (!arrived_.wait_for(lock, timeout, [this] { return !connections_.empty(); })) return false;
  out = std::move(connections_.front());
  connections_.pop_front();
  return true;
}

void RecordingUi::setTimer(int id, int periodMs) {
  {
    std::lock_guard lock(mutex_);
    timers_.push_back({true, id, periodMs});
  }
  changed_.notify_all();
}

void RecordingUi::killTimer(int id) {
  {
    std::lock_guard lock(mutex_);
    timers_.push_back({false, id, 0});
  }
  changed_.notify_all();
}

void RecordingUi::showTrayState(int iconId, const std::string& tooltip) {
  {
    std::lock_guard lock(mutex_);
    icon_ = iconId;
    tooltip_ = tooltip;
  }
  changed_.notify_all();
}

bool RecordingUi::waitForIcon(int iconId, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return icon_ == iconId; });
}

bool RecordingUi::waitForTimer(bool set, int id, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] {
    for (const auto& t : timers_) {
      if (t.set == set && t.id == id) return true;
    }
    return false;
  });
}

int RecordingUi::icon() {
  std::lock_guard lock(mutex_);
  return icon_;
}

std::string RecordingUi::tooltip() {
  std::lock_guard lock(mutex_);
  return tooltip_;
}

std::vector<RecordingUi::TimerCall> RecordingUi::timers() {
  std::lock_guard lock(mutex_);
  return timers_;
}

std::vector<std::string> FakeServer::programEnvironment(const std::string& folder) const {
  return {
      "QT_QPA_PLATFORM=offscreen",
      "XDG_CONFIG_HOME=" + folder + "/config",
      "QUORIX_SYSTEM_DIR=" + folder + "/system",
      "QUORIX_DATA_ROOT=" + folder + "/data",
      "QUORIX_RUNTIME_DIR=" + folder + "/run",
      "HOME=" + folder,
      "QUORIX_TEST_LINK=127.0.0.1," + std::to_string(udpPort_) + "," + std::to_string(tcpPort_) + ",0,0",
  };
}

}  // namespace quorix::client::testing

#include "Server/Windows/QuorixServer/testing/crowd_inbox.h"

#include <algorithm>
#include <chrono>

#include "Common/wire_codes.h"
#include "Platform/network/tcp_listener.h"
#include "Platform/network/tcp_stream.h"
#include "Server/Windows/QuorixServer/testing/relay_fixture.h"

namespace quorix::server::testing {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using platform::Socket;

CrowdInbox::CrowdInbox(const lan::SimulatedLan& lan, const std::string& pc, Until until, std::string sender,
                       std::size_t bytesPerSecond)
    : until_(until), sender_(std::move(sender)), bytesPerSecond_(std::max<std::size_t>(bytesPerSecond, 10)) {
  // A queue of one until released, unless it reads every connection.
  const int backlog = until == Until::ReadsSlowly ? platform::kMaxListenBacklog : 1;
  listener_ = lan.runIn(pc, [backlog] {
    Socket socket;
    (void)platform::openListener({platform::kAnyAddress, kClientTcpPort}, backlog, socket);
    return socket;
  });
  if (listener_.valid()) acceptor_ = std::thread([this] { run(); });
}

CrowdInbox::~CrowdInbox() {
  stop_.raise();
  if (acceptor_.joinable()) acceptor_.join();
  for (std::thread& reader : slowReaders_) reader.join();
}

void CrowdInbox::release() {
  (void)platform::listenAgain(listener_, platform::kMaxListenBacklog);
  released_ = true;
}

std::size_t CrowdInbox::notes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ids_.size();
}

void CrowdInbox::run() {
  std::vector<Socket> held;
  while (!stop_.raised()) {
    if (released_ && !held.empty()) {
      for (Socket& socket : held) readAtOnce(socket);
      held.clear();
    }
    if (until_ == Until::NeverAccepts && !released_) {
      (void)platform::waitReadable(stop_.fd(), nullptr, 100ms);
      continue;
    }
    if (platform::waitReadable(listener_.fd(), &stop_, 100ms) != platform::WaitOutcome::Readable) continue;
    Socket connection;
    platform::Ipv4Endpoint peer;
    int error = 0;
    while (platform::acceptConnection(listener_, connection, peer, error) == platform::AcceptCode::Accepted) {
      ++accepted_;
      if (released_) {
        readAtOnce(connection);
      } else if (until_ == Until::ReadsSlowly) {
        slowReaders_.emplace_back([this, slow = std::move(connection)]() mutable { readSlowly(std::move(slow)); });
      } else {
        held.push_back(std::move(connection));
      }
    }
  }
}

void CrowdInbox::readAtOnce(Socket& connection) {
  std::vector<std::uint8_t> bytes;
  while (platform::receiveAppending(connection, 1u << 20, 10'000ms, bytes).ok()) {
  }
  ++ended_;
  countNote(bytes);
}

void CrowdInbox::readSlowly(Socket connection) {
  // A tenth of a second's bytes at a time, each piece on its schedule, so
  // the rate holds however late a piece is read.
  const std::size_t piece = bytesPerSecond_ / 10;
  // What it reads is not kept: a crowd of such readers takes notes of
  // megabytes.
  const Clock::time_point start = Clock::now();
  for (std::size_t pieces = 1; !stop_.raised(); ++pieces) {
    std::vector<std::uint8_t> read;
    const platform::NetStatus got = platform::receiveAppending(connection, piece, 1000ms, read);
    if (got.code == platform::NetCode::TimedOut) continue;
    if (!got.ok()) break;  // the server has sent it all and ended its side
    const auto due = start + pieces * 100ms;
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now());
    if (wait.count() > 0) (void)platform::waitReadable(stop_.fd(), nullptr, wait);
  }
  connection.close();
  ++ended_;
}

void CrowdInbox::countNote(const std::vector<std::uint8_t>& bytes) {
  DeliveredNote note;
  if (!decodeDeliveredNote(bytes, note) || note.envelope.sender != sender_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  ids_.insert(note.noteId);
}

}  // namespace quorix::server::testing

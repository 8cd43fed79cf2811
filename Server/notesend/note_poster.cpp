#include "Server/notesend/note_poster.h"

#include <cerrno>

#include <algorithm>
#include <array>

#include "Common/byte_codec.h"
#include "Common/note_frame.h"
#include "Common/wire_codes.h"
#include "Platform/network/datagram.h"
#include "Platform/network/tcp_stream.h"
#include "Platform/network/wake_signal.h"

namespace wisplet {
namespace {

using Clock = std::chrono::steady_clock;
namespace platform = quorix::platform;

constexpr std::chrono::milliseconds kConnectTimeout{10'000};

// A connect that failed because no socket could be made at all.
bool isOutOfSockets(const platform::NetStatus& status) {
  if (status.code != platform::NetCode::SystemError) return false;
  return status.error == EMFILE || status.error == ENFILE || status.error == ENOBUFS || status.error == ENOMEM;
}

}  // namespace

int findServer(std::uint16_t serverPort, const DiscoveryTimings& timings, std::uint32_t& address) {
  address = 0;
  platform::Socket socket;
  if (!platform::openUdpSocket(socket).ok() || !platform::enableBroadcast(socket).ok()) return -1;
  if (!platform::bindSocket(socket, {platform::kAnyAddress, 0}).ok()) return -2;

  std::array<std::uint8_t, 2> request{};
  quorix::storeU16(request.data(), quorix::API_FINDSERVER);
  const auto start = Clock::now();
  const auto deadline = start + timings.totalWait;
  auto nextBroadcast = start;
  int broadcastsLeft = timings.broadcasts;

  while (Clock::now() < deadline) {
    if (broadcastsLeft > 0 && Clock::now() >= nextBroadcast) {
      const bool sent =
          platform::sendDatagram(socket, {platform::kLimitedBroadcast, serverPort}, request).ok();
      // A failed broadcast ends the broadcasting, not the wait.
      broadcastsLeft = sent ? broadcastsLeft - 1 : 0;
      nextBroadcast += timings.broadcastInterval;
    }
    auto wakeAt = deadline;
    if (broadcastsLeft > 0) wakeAt = std::min(wakeAt, nextBroadcast);
    const auto wait = std::max(std::chrono::milliseconds{0},
                               std::chrono::duration_cast<std::chrono::milliseconds>(wakeAt - Clock::now()));
    if (platform::waitReadable(socket.fd(), nullptr, wait) != platform::WaitOutcome::Readable) continue;

    std::array<std::uint8_t, 2> reply{};
    platform::ReceivedDatagram received;
    if (!platform::receiveDatagram(socket, reply, received).ok() || received.size != reply.size()) continue;
    if (quorix::loadU16(reply.data()) == quorix::API_SERVER_REPLY) {
      address = received.source.address;
      break;
    }
  }
  socket.shutdownAndClose();
  return address != 0 ? 0 : 1;
}

int postNote(platform::Ipv4Endpoint server, const NoteBlocks& blocks) {
  platform::Socket connection;
  const platform::NetStatus connected = platform::connectTcp(server, kConnectTimeout, connection);
  if (!connected.ok()) return isOutOfSockets(connected) ? -1 : -4;

  quorix::ByteWriter prefix;
  prefix.writeU16(quorix::API_MESSAGE);
  quorix::encodeNoteFramePrefix({0, static_cast<std::uint32_t>(blocks.envelope.size()),
                                 static_cast<std::uint32_t>(blocks.header.size()),
                                 static_cast<std::uint32_t>(blocks.body.size())},
                                prefix);
  quorix::ByteWriter closingWord;
  closingWord.writeU32(quorix::kNoteClosingWord);

  const std::vector<std::uint8_t>* parts[] = {&prefix.bytes(), &blocks.envelope, &blocks.header, &blocks.body};
  for (const auto* part : parts) {
    if (!part->empty() && !platform::sendAll(connection, part->data(), part->size()).ok()) return -5;
  }
  if (!platform::sendAll(connection, closingWord.bytes().data(), closingWord.size()).ok()) return -5;
  connection.shutdownAndClose();
  return 0;
}

}  // namespace wisplet

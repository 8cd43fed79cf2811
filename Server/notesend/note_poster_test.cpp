#include "Server/notesend/note_poster.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <thread>

#include "Common/byte_codec.h"
#include "Common/note_frame.h"
#include "Common/wire_codes.h"
#include "Platform/network/datagram.h"
#include "Platform/lan/lan_harness.h"
#include "Platform/network/tcp_listener.h"
#include "Platform/network/tcp_stream.h"
#include "Platform/network/wake_signal.h"
#include "Server/notesend/note_blocks.h"
#include "Server/notesend/wisplet.h"

namespace wisplet {
namespace {

using namespace std::chrono_literals;
namespace platform = quorix::platform;
using Bytes = std::vector<std::uint8_t>;

// What a fake server read from one connection: everything until the peer closed.
Bytes readWholeConnection(const platform::Socket& listener) {
  platform::Socket connection;
  platform::Ipv4Endpoint peer;
  int error = 0;
  if (platform::waitReadable(listener.fd(), nullptr, 5000ms) != platform::WaitOutcome::Readable) return {};
  if (platform::acceptConnection(listener, connection, peer, error) != platform::AcceptCode::Accepted) return {};
  Bytes all;
  std::uint8_t byte = 0;
  while (platform::receiveExact(connection, &byte, 1, 5000ms).ok()) all.push_back(byte);
  return all;
}

// A loopback listener on a port the system picks.
platform::Socket listenOnLoopback(platform::Ipv4Endpoint& bound) {
  platform::Socket listener;
  EXPECT_TRUE(platform::openListener({platform::kLoopbackAddress, 0}, 5, listener).ok());
  EXPECT_TRUE(platform::localEndpoint(listener, bound).ok());
  return listener;
}

NoteBlocks sampleBlocks(std::size_t bodySize) {
  NoteInfo info{};
  info.subject = "Receipt";
  info.to = "pc2";
  NoteBlocks blocks;
  blocks.envelope = *BuildNoteEnvelope("srv1", info);
  blocks.header = *BuildNoteHeaderBlock(info);
  blocks.body.assign(bodySize, 'r');
  return blocks;
}

class NotePosterOnLoopback : public ::testing::TestWithParam<std::size_t> {};

TEST_P(NotePosterOnLoopback, WritesTheWholeFrameWithClosingWord) {
  platform::Ipv4Endpoint bound;
  platform::Socket listener = listenOnLoopback(bound);
  Bytes received;
  std::thread server([&] { received = readWholeConnection(listener); });
  const NoteBlocks blocks = sampleBlocks(GetParam());
  EXPECT_EQ(postNote({platform::kLoopbackAddress, bound.port}, blocks), 0);
  server.join();

  quorix::ByteReader reader(received);
  std::uint16_t code = 0;
  std::uint32_t noteId = 1, envelopeLength = 0, headerLength = 0, bodyLength = 0, closing = 1;
  ASSERT_EQ(reader.readU16(code), quorix::DecodeError::None);
  EXPECT_EQ(code, quorix::API_MESSAGE);
  ASSERT_EQ(reader.readU32(noteId), quorix::DecodeError::None);
  ASSERT_EQ(reader.readU32(envelopeLength), quorix::DecodeError::None);
  ASSERT_EQ(reader.readU32(headerLength), quorix::DecodeError::None);
  ASSERT_EQ(reader.readU32(bodyLength), quorix::DecodeError::None);
  EXPECT_EQ(noteId, 0u);
  Bytes envelope, header, body;
  ASSERT_EQ(reader.readBytes(envelopeLength, envelope), quorix::DecodeError::None);
  ASSERT_EQ(reader.readBytes(headerLength, header), quorix::DecodeError::None);
  ASSERT_EQ(reader.readBytes(bodyLength, body), quorix::DecodeError::None);
  ASSERT_EQ(reader.readU32(closing), quorix::DecodeError::None);
  EXPECT_EQ(closing, 0u);
  EXPECT_TRUE(reader.atEnd());
  EXPECT_EQ(envelope, blocks.envelope);
  EXPECT_EQ(header, blocks.header);
  EXPECT_EQ(body, blocks.body);
}

INSTANTIATE_TEST_SUITE_P(BodySizes, NotePosterOnLoopback, ::testing::Values(0u, 1u, 65536u, 200000u));

TEST(NotePoster, ConnectionRefusedIsMinusFour) {
  // A port that was just free: bind, note it, close.
  platform::Ipv4Endpoint bound;
  platform::Socket listener = listenOnLoopback(bound);
  listener.close();
  EXPECT_EQ(postNote({platform::kLoopbackAddress, bound.port}, sampleBlocks(10)), -4);
  EXPECT_EQ(postNote({0, bound.port}, sampleBlocks(10)), -4);
}

TEST(SendQuorixNote, NullTextIsRefused) {
  NoteInfo info{};
  EXPECT_EQ(SendQuorixNote(0x0100007F, nullptr, 0, 1, &info), -3);
}

#define SKIP_WITHOUT_LAN()                                                           \
  do {                                                                               \
    if (std::string why = quorix::lan::SimulatedLan::unavailableReason(); !why.empty()) \
      GTEST_SKIP() << why;                                                           \
  } while (0)

// A test server on port 6502 that answers every API_FINDSERVER.
void answerDiscovery(platform::Socket& socket, int answers) {
  for (int i = 0; i < answers; ++i) {
    if (platform::waitReadable(socket.fd(), nullptr, 15000ms) != platform::WaitOutcome::Readable) return;
    std::uint8_t code[2] = {};
    platform::ReceivedDatagram datagram;
    if (!platform::receiveDatagram(socket, code, datagram).ok()) continue;
    if (quorix::loadU16(code) != quorix::API_FINDSERVER) continue;
    std::uint8_t reply[2];
    quorix::storeU16(reply, quorix::API_SERVER_REPLY);
    (void)platform::sendDatagram(socket, datagram.source, reply);
  }
}

TEST(FindQuorixServer, FindsTheAnsweringServerInTheLan) {
  SKIP_WITHOUT_LAN();
  std::string why;
  auto lan = quorix::lan::SimulatedLan::create({"srv", "app"}, why);
  ASSERT_TRUE(lan) << why;
  platform::Socket serverSocket = lan->runIn("srv", [] {
    platform::Socket socket;
    EXPECT_TRUE(platform::openDatagramSocket({platform::kAnyAddress, quorix::kServerUdpPort}, false, socket).ok());
    return socket;
  });
  ASSERT_TRUE(serverSocket.valid());
  std::thread server([&] { answerDiscovery(serverSocket, 1); });
  std::uint32_t address = 0;
  const int result = lan->runIn("app", [&] { return FindQuorixServer(&address) + 100; });
  server.join();
  EXPECT_EQ(result, 100);
  EXPECT_EQ(address, htonl(lan->pc("srv").address));
}

TEST(FindQuorixServer, NoAnswerGivesOneAndZero) {
  SKIP_WITHOUT_LAN();
  std::string why;
  auto lan = quorix::lan::SimulatedLan::create({"app", "quiet"}, why);
  ASSERT_TRUE(lan) << why;
  std::uint32_t address = 7;
  const DiscoveryTimings quick{3, 100ms, 500ms};
  const int result = lan->runIn("app", [&] { return findServer(quorix::kServerUdpPort, quick, address) + 100; });
  EXPECT_EQ(result, 101);
  EXPECT_EQ(address, 0u);
}

}  // namespace
}  // namespace wisplet

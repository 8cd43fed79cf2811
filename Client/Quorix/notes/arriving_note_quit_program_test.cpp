// The Quorix program itself (offscreen, its files in a temporary folder, its
// server a fake one on 127.0.0.1) told to end (SIGTERM) while its server
// pushes it a note and stalls halfway through: the program is gone within a
// second whatever that sender does, the note that came whole before is
// filed, and the half note is not (the server keeps it and delivers it
// again).
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "Client/Quorix/app/program_test_fixture.h"
#include "Client/Quorix/notes/notes_test_support.h"
#include "Common/byte_codec.h"
#include "Common/note_frame.h"
#include "Common/wire_codes.h"
#include "Platform/processes/named_event.h"
#include "Platform/files/paths.h"
#include "Platform/processes/process.h"
#include "Platform/network/tcp_listener.h"
#include "Platform/network/tcp_stream.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::client {
namespace {

using namespace std::chrono_literals;
using testing::Bytes;
using testing::FakeServer;

// A port of 127.0.0.1 that nothing listens on any more, for the program's
// message socket.
std::uint16_t freePort() {
  platform::Socket listener;
  platform::Ipv4Endpoint at;
  if (!platform::openListener({platform::kLoopbackAddress, 0}, 1, listener).ok() ||
      !platform::localEndpoint(listener, at).ok()) {
    return 0;
  }
  return at.port;  // closed with the listener
}

// MESSAGE and a note frame as the server forwards it to a client.
Bytes forwardedNote(const std::string& subject, const Bytes& body) {
  NoteFrame frame;
  frame.noteId = 1;
  frame.envelope.version = kClientNoteVersion;
  frame.envelope.sender = "pc7";
  frame.envelope.to = "desk2;";
  EXPECT_EQ(PackNoteHeader(client::testing::noteWith(subject), frame.header), 1);
  frame.body = body;
  ByteWriter out;
  out.writeU16(MESSAGE);
  EXPECT_TRUE(encodeNoteFrame(frame, EnvelopeByteOrder::ServerForm, false, out));
  return out.take();
}

class ArrivingNoteQuitTest : public testing::QuorixProgramTest {
 protected:
  void SetUp() override {
    QuorixProgramTest::SetUp();
    messagePort_ = freePort();
    ASSERT_NE(messagePort_, 0);
  }
  // Starts the program with its message socket on messagePort_, and has it
  // take the fake server as its server.
  void startWithItsServer() {
    platform::StartOptions options = programOptions(dir_ + "/client.err");
    pointLinkAt(options, server_.tcpPort(), messagePort_);
    client_ = &startProgram(options);
    Bytes datagram;
    std::uint16_t clientPort = 0;
    // CLI_FINDSERVER: start-up has ended and the message socket listens.
    ASSERT_TRUE(server_.nextDatagram(datagram, 60s, &clientPort)) << readFile(dir_ + "/client.err");
    ASSERT_EQ(datagram, (Bytes{0x01, 0x10}));
    server_.sendCode(clientPort, SERVER_REPLY);
  }
  // A connection from the server's address to the client's message socket.
  platform::Socket connectToClient() {
    platform::Socket socket;
    EXPECT_TRUE(platform::connectTcp({platform::kLoopbackAddress, messagePort_}, 10s, socket).ok());
    return socket;
  }

  std::uint16_t messagePort_ = 0;
  platform::ChildProcess* client_ = nullptr;
};

TEST_F(ArrivingNoteQuitTest, SigtermWhileASenderStallsHalfwayEndsWithinASecondAndKeepsWhatWasFiled) {
  startWithItsServer();

  // A whole note: the client closes the connection once it has filed it.
  const Bytes wholeBody = client::testing::bodyBytes(2000);
  {
    platform::Socket whole = connectToClient();
    const Bytes frame = forwardedNote("Came whole", wholeBody);
    ASSERT_TRUE(platform::sendAll(whole, frame.data(), frame.size(), 10s).ok());
    platform::shutdownSending(whole);
    std::uint8_t byte = 0;
    ASSERT_EQ(platform::receiveExact(whole, &byte, 1, 30s).code, platform::NetCode::PeerClosed)
        << readFile(dir_ + "/QuorixCliLog");
  }

  // A large note of which half is sent; then the sender stalls. The send
  // returns once the client has taken most of that half: it is reading the
  // note when the signal comes.
  const Bytes halfFrame = forwardedNote("Came half", client::testing::bodyBytes(16u << 20));
  platform::Socket stalled = connectToClient();
  ASSERT_TRUE(platform::sendAll(stalled, halfFrame.data(), halfFrame.size() / 2, 30s).ok())
      << readFile(dir_ + "/QuorixCliLog");

  const auto signalled = std::chrono::steady_clock::now();
  client_->signal(SIGTERM);
  int status = -1;
  ASSERT_TRUE(client_->wait(60s, &status).ok()) << readFile(dir_ + "/client.err");
  const auto took = std::chrono::steady_clock::now() - signalled;
  EXPECT_LT(took, 1s);
  EXPECT_EQ(status, 0);
  std::cout << "SIGTERM with a note half arrived: ended in "
            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms\n";

  CNotesStore store;
  store.SetBasePath(dir_);
  std::vector<NoteRecord> inbox;
  ASSERT_EQ(store.ReadFolderHeaders(kInboxFolder, inbox, true), notes_code::kHeadersRead);
  ASSERT_EQ(inbox.size(), 1u);
  EXPECT_EQ(inbox[0].subject, "Came whole");
  NoteRecord record;
  Bytes body;
  ASSERT_EQ(client::testing::readNote(store, kInboxFolder, inbox[0].noteId, record, body), notes_code::kNoteOpened);
  EXPECT_EQ(body, wholeBody);
}

}  // namespace
}  // namespace quorix::client

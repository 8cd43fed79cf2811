// The Quorix program itself in a test of its notes, over the program-test
// fixture (app/program_test_fixture.h): its fake server pushes notes to the
// program's message socket as the real server does.
// The test reads the program's notes while it runs from copies of its
// folder files (the program is never kept from its own files), and its
// client log; SIGTERM ends it and says how long that took.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Client/Quorix/app/program_test_fixture.h"
#include "Client/Quorix/notes/notes_store.h"
#include "Client/Quorix/notes/notes_test_support.h"
#include "Common/byte_codec.h"
#include "Common/note_frame.h"
#include "Common/wire_codes.h"
#include "Platform/network/tcp_listener.h"
#include "Platform/network/tcp_stream.h"
#include "Platform/processes/process.h"
#include "Platform/testing/busy_cores.h"

namespace quorix::client::testing {

// MESSAGE and a note frame as the server forwards it to a client, from
// pc7; its header marked hidden, so that the program's showing it can be
// seen in its store (a window written back as shown).
inline Bytes forwardedNote(const std::string& subject, const Bytes& body) {
  NoteFrame frame;
  frame.noteId = 1;
  frame.envelope.version = kClientNoteVersion;
  frame.envelope.sender = "pc7";
  frame.envelope.to = "desk2;";
  NoteRecord header = noteWith(subject);
  header.displayState = kNoteHidden;
  header.right = 320;
  header.bottom = 240;
  EXPECT_EQ(PackNoteHeader(header, frame.header), 1);
  frame.body = body;
  ByteWriter out;
  out.writeU16(MESSAGE);
  EXPECT_TRUE(encodeNoteFrame(frame, EnvelopeByteOrder::ServerForm, false, out));
  return out.take();
}

class NotesProgramTest : public QuorixProgramTest {
 protected:
  void SetUp() override {
    QuorixProgramTest::SetUp();
    if (HasFatalFailure()) return;
    store_.SetBasePath(dir_);
    ASSERT_EQ(store_.CreateDefaultFolders(), notes_code::kDone);
    // A port of 127.0.0.1 for the program's message socket that nothing
    // listens on any more.
    platform::Socket listener;
    platform::Ipv4Endpoint at;
    ASSERT_TRUE(platform::openListener({platform::kLoopbackAddress, 0}, 1, listener).ok());
    ASSERT_TRUE(platform::localEndpoint(listener, at).ok());
    messagePort_ = at.port;
  }

  // Starts the program (with these entries added to its environment, on
  // the first two processors only when asked) and returns once it has
  // announced itself and been answered, so that it takes notes from the
  // fake server.
  void start(const std::vector<std::string>& environment = {}, bool onTwoCores = false) {
    platform::StartOptions options = programOptions(dir_ + "/client.err");
    pointLinkAt(options, server_.tcpPort(), messagePort_);
    for (const std::string& entry : environment) {
      const std::string name = entry.substr(0, entry.find('=') + 1);
      std::erase_if(options.environment, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
      options.environment.push_back(entry);
    }
    const auto launch = [&] {
      client_ = &startProgram(options);
      return client_->running();
    };
    ASSERT_TRUE(onTwoCores ? quorix::testing::startOnTwoCores(launch) : launch());
    // CLI_FINDSERVER: start-up has ended and the message socket listens.
    // (A program that ran before may have left its goodbye.)
    Bytes datagram;
    std::uint16_t clientPort = 0;
    for (int passed = 0; passed < 8 && datagram != Bytes{0x01, 0x10}; ++passed) {
      ASSERT_TRUE(server_.nextDatagram(datagram, std::chrono::seconds(60), &clientPort))
          << readFile(dir_ + "/client.err");
    }
    ASSERT_EQ(datagram, (Bytes{0x01, 0x10}));
    server_.sendCode(clientPort, SERVER_REPLY);
  }

  // Pushes the note to the program's message socket and returns once the
  // program has filed it (it closes the connection then); false when it
  // did not within the limit.
  bool push(const Bytes& frame, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    platform::Socket socket;
    if (!platform::connectTcp({platform::kLoopbackAddress, messagePort_}, limit, socket).ok()) return false;
    if (!platform::sendAll(socket, frame.data(), frame.size(), limit).ok()) return false;
    platform::shutdownSending(socket);
    std::uint8_t byte = 0;
    return platform::receiveExact(socket, &byte, 1, limit).code == platform::NetCode::PeerClosed;
  }

  // SIGTERM; the time the program took to end, with its status.
  std::chrono::milliseconds terminate(int& status) {
    const auto signalled = std::chrono::steady_clock::now();
    client_->signal(SIGTERM);
    EXPECT_TRUE(client_->wait(std::chrono::seconds(60), &status).ok()) << readFile(dir_ + "/client.err");
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled);
  }

  // The Inbox's notes, read from a copy of its file while the program runs
  // (a copy taken during a commit may not read: empty then), or from the
  // file itself once the program has ended.
  std::vector<NoteRecord> inbox() {
    std::vector<NoteRecord> notes;
    if (client_ != nullptr && client_->running()) {
      const std::string copy = dir_ + "/inbox-copy";
      std::error_code failed;
      std::filesystem::copy_file(dir_ + "/Notes/Inbox", copy, std::filesystem::copy_options::overwrite_existing,
                                 failed);
      if (failed || store_.ReadFolderHeaders(copy, notes, false) != notes_code::kHeadersRead) notes.clear();
      return notes;
    }
    EXPECT_EQ(store_.ReadFolderHeaders(kInboxFolder, notes, true), notes_code::kHeadersRead);
    return notes;
  }
  // How many of the Inbox's notes a window shows (written back as shown).
  std::size_t shownInTheInbox() {
    std::size_t shown = 0;
    for (const NoteRecord& note : inbox()) shown += note.displayState == kNoteShown ? 1 : 0;
    return shown;
  }

  // The most memory the program has held in RAM, in MB (0 when it does not
  // run).
  double peakMemoryMB() const {
    std::ifstream status("/proc/" + std::to_string(client_->id()) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
  }

  CNotesStore store_;
  std::uint16_t messagePort_ = 0;
  platform::ChildProcess* client_ = nullptr;
};

}  // namespace quorix::client::testing

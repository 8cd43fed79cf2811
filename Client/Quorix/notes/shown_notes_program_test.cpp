// The Quorix program itself (offscreen, its files in a temporary folder, its
// server a fake one on 127.0.0.1) starting with ten thousand notes left on
// the screen: it reopens as many as it keeps open at once, stays
// responsive meanwhile, and SIGTERM ends it within a second at any point.
// Told of many notes at once by its server, it shows as many as it keeps
// open, the others wait in the Inbox, and SIGTERM still ends it within a
// second.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "Client/Quorix/app/program_test_fixture.h"
#include "Client/Quorix/notes/notes_test_support.h"
#include "Client/Quorix/notes/post_office.h"
#include "Client/Quorix/notes/program_test_support.h"
#include "Common/wire_codes.h"
#include "Platform/processes/named_event.h"
#include "Platform/files/paths.h"
#include "Platform/processes/process.h"
#include "Platform/testing/eventually.h"
#include "Platform/testing/lan_scale.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::client {
namespace {

using namespace std::chrono_literals;
using testing::Bytes;
using testing::FakeServer;

constexpr int kShownNotes = 10'000;
constexpr const char* kLeftClosed = "Notes left on the screen and not opened again (too many notes open), Code = ";

class ShownNotesProgramTest : public testing::QuorixProgramTest {
 protected:
  void SetUp() override {
    QuorixProgramTest::SetUp();
    // Ten thousand notes that were on the screen when the client last quit.
    CNotesStore store;
    store.SetBasePath(dir_);
    ASSERT_EQ(store.CreateDefaultFolders(), notes_code::kDone);
    std::vector<NoteRecord> notes;
    for (int i = 0; i < kShownNotes; ++i) {
      notes.push_back(client::testing::noteWith("Flood " + std::to_string(i), kNoteFlagsReceivedNote));
      notes.back().sender = "pc9";
      notes.back().displayState = kNoteShown;
      notes.back().right = 240;
      notes.back().bottom = 160;
    }
    const std::string body = "{\\rtf1\\ansi Another note that came in.\\par}";
    ASSERT_EQ(client::testing::saveNotes(store, kInboxFolder, notes, {body.begin(), body.end()}).size(),
              static_cast<std::size_t>(kShownNotes));
  }
  void start() { client_ = &startProgram(dir_ + "/client.err"); }
  // SIGTERM; the time the program took to end, with its status.
  std::chrono::milliseconds terminate(int& status) {
    const auto signalled = std::chrono::steady_clock::now();
    client_->signal(SIGTERM);
    EXPECT_TRUE(client_->wait(30s, &status).ok()) << readFile(dir_ + "/client.err");
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled);
  }
  // Goodbyes (CLIENT_DOWN) the server heard.
  int goodbyes() {
    int count = 0;
    Bytes datagram;
    while (server_.nextDatagram(datagram, 500ms)) count += datagram == Bytes{0x17, 0x10} ? 1 : 0;
    return count;
  }

  platform::ChildProcess* client_ = nullptr;
};

// The client announces itself (CLI_FINDSERVER) as start-up ends, when the
// notes left on the screen have begun to reopen.
TEST_F(ShownNotesProgramTest, SigtermWhileTheNotesReopenEndsTheProgramWithinASecond) {
  start();
  Bytes datagram;
  ASSERT_TRUE(server_.nextDatagram(datagram, 60s)) << readFile(dir_ + "/client.err");
  EXPECT_EQ(datagram, (Bytes{0x01, 0x10}));
  int status = -1;
  const std::chrono::milliseconds took = terminate(status);
  EXPECT_EQ(status, 0);
  EXPECT_LT(took, 1s);
  EXPECT_EQ(goodbyes(), 1);
}

TEST_F(ShownNotesProgramTest, OnlyAsManyNotesAsAreKeptOpenReopenAndTheProgramStaysResponsive) {
  start();
  Bytes datagram;
  std::uint16_t clientPort = 0;
  ASSERT_TRUE(server_.nextDatagram(datagram, 60s, &clientPort)) << readFile(dir_ + "/client.err");
  // It answers the server while the notes reopen...
  server_.sendCode(clientPort, SERVER_REPLY);
  server_.sendCode(clientPort, STATUS_POLL);
  Bytes answer;
  ASSERT_TRUE(server_.nextConnection(answer, 20s));
  EXPECT_EQ(answer, (Bytes{0x03, 0x10, 0x04, 0x10}));
  // ...which end with the notes beyond those it keeps open left in their
  // folder, counted in the client log.
  const std::string expected =
      kLeftClosed + std::to_string(kShownNotes - static_cast<int>(CNoteManager::kMostOpenWindows));
  EXPECT_TRUE(quorix::testing::eventually([&] { return clientLog().find(expected) != std::string::npos; }, 60s,
                                          20ms))
      << clientLog();
  server_.sendCode(clientPort, CLIENT_STATUS);
  ASSERT_TRUE(server_.nextConnection(answer, 20s));
  EXPECT_EQ(answer, (Bytes{0x27, 0x10}));
  int status = -1;
  const std::chrono::milliseconds took = terminate(status);
  EXPECT_EQ(status, 0);
  EXPECT_LT(took, 1s);
  // Every note is still stored, still marked as left on the screen.
  CNotesStore store;
  store.SetBasePath(dir_);
  std::vector<NoteRecord> inbox;
  ASSERT_EQ(store.ReadFolderHeaders(kInboxFolder, inbox, true), notes_code::kHeadersRead);
  ASSERT_EQ(inbox.size(), static_cast<std::size_t>(kShownNotes));
  for (const NoteRecord& note : inbox) ASSERT_EQ(note.displayState, kNoteShown) << note.noteId;
}

// A thousand notes (the full scale; 150 in a normal run) that come one
// after the other while the program runs, as a server that kept them for a
// PC delivers them, or a stranger sends them.
class ArrivingNotesProgramTest : public testing::NotesProgramTest {};

TEST_F(ArrivingNotesProgramTest, OnlyAsManyArrivingNotesShowAsAreKeptOpenTheRestWaitAndSigtermEndsWithinASecond) {
  const int arriving = quorix::testing::lanFullScale() ? 1000 : 150;
  const std::size_t cap = CNoteManager::kMostOpenWindows;
  start();
  const std::string body = "{\\rtf1\\ansi A note among many.\\par}";
  for (int i = 0; i < arriving; ++i) {
    ASSERT_TRUE(push(testing::forwardedNote("Arrived " + std::to_string(i), Bytes(body.begin(), body.end()))))
        << i << " " << clientLog();
  }
  // Every note has come: once the program has seen to them all, the client
  // log says how many wait. A program that shows more stops the wait.
  const std::string waiting = "Notes that arrived wait in the Inbox (too many notes open), Code = " +
                              std::to_string(arriving - static_cast<int>(cap)) + "\n";
  std::size_t shown = 0;
  EXPECT_TRUE(quorix::testing::eventually(
      [&] { return clientLog().find(waiting) != std::string::npos || (shown = shownInTheInbox()) > cap; }, 120s, 50ms))
      << clientLog();
  shown = shownInTheInbox();
  EXPECT_EQ(shown, cap);
  int status = -1;
  const std::chrono::milliseconds took = terminate(status);
  EXPECT_EQ(status, 0);
  EXPECT_LT(took, 1s);
  std::cout << arriving << " notes arrived: " << shown << " shown, SIGTERM ended the program in " << took.count()
            << " ms\n";
  // Every note is filed; those beyond the cap as they came.
  const std::vector<NoteRecord> filed = inbox();
  EXPECT_EQ(filed.size(), static_cast<std::size_t>(arriving));
  std::size_t shownAtTheEnd = 0;
  for (const NoteRecord& note : filed) shownAtTheEnd += note.displayState == kNoteShown ? 1 : 0;
  EXPECT_EQ(shownAtTheEnd, cap);
}

}  // namespace
}  // namespace quorix::client

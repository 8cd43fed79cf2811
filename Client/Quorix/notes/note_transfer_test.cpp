// The post office on the network: a send to a fake server on 127.0.0.1,
// notes arriving on a loopback connection, and delivery reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <set>
#include <thread>

#include "Client/Quorix/link/fake_server.h"
#include "Client/Quorix/notes/post_office.h"
#include "Client/Quorix/notes/post_office_test_support.h"
#include "Client/Quorix/notes/shown_notes.h"
#include "Common/note_frame.h"
#include "Common/wire_codes.h"
#include "Platform/network/tcp_listener.h"
#include "Platform/network/tcp_stream.h"
#include "Platform/testing/eventually.h"

namespace quorix::client {
namespace {

namespace code = notes_code;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using testing::FakeNoteWindow;

class NoteTransferTest : public testing::PostOfficeTest {
 protected:
  PostOfficeServices services() override {
    PostOfficeServices s = PostOfficeTest::services();
    s.serverPort = server_.tcpPort();
    return s;
  }
  // Hands the bytes to ReceiveNote as the message socket's handler would
  // after reading the code.
  bool receive(const Bytes& frame, std::chrono::milliseconds timeout = 2000ms, bool libraryForm = false) {
    platform::Socket listener;
    EXPECT_TRUE(platform::openListener({platform::kLoopbackAddress, 0}, 1, listener).ok());
    platform::Ipv4Endpoint local;
    platform::localEndpoint(listener, local);
    platform::Socket client;
    EXPECT_TRUE(platform::connectTcp({platform::kLoopbackAddress, local.port}, 2000ms, client).ok());
    platform::Socket accepted;
    platform::Ipv4Endpoint peer;
    int error = 0;
    quorix::testing::eventually(
        [&] { return platform::acceptConnection(listener, accepted, peer, error) == platform::AcceptCode::Accepted; },
        2s, 5ms);
    EXPECT_TRUE(platform::sendAll(client, frame.data(), frame.size()).ok());
    client.close();
    return libraryForm ? manager_->ReceiveLibraryNote(accepted, timeout) : manager_->ReceiveNote(accepted, timeout);
  }
  static Bytes serverFrame(std::uint16_t version, const std::string& sender, const std::string& to,
                           const std::string& cc, const NoteRecord& header, const Bytes& body) {
    NoteFrame frame;
    frame.noteId = 9;
    frame.envelope.version = version;
    frame.envelope.sender = sender;
    frame.envelope.to = to;
    frame.envelope.cc = cc;
    std::vector<std::uint8_t> packed;
    EXPECT_EQ(PackNoteHeader(header, packed), 1);
    frame.header = packed;
    frame.body = body;
    ByteWriter w;
    EXPECT_TRUE(encodeNoteFrame(frame, EnvelopeByteOrder::ServerForm, false, w));
    return w.take();
  }

  client::testing::FakeServer server_;
};

TEST_F(NoteTransferTest, SentNoteCarriesEnvelopeHeaderBodyAndClosingWord) {
  serverAddress_ = platform::kLoopbackAddress;
  FakeNoteWindow* window = newNote("the body");
  window->address.to = "pc2";
  ASSERT_EQ(manager_->SendNote(window), 1);
  Bytes sent;
  ASSERT_TRUE(server_.nextConnection(sent));
  ByteReader r(sent);
  std::uint16_t codeWord = 0;
  std::uint32_t id = 0, e = 0, h = 0, b = 0;
  ASSERT_EQ(r.readU16(codeWord), DecodeError::None);
  EXPECT_EQ(codeWord, MESSAGE);
  r.readU32(id), r.readU32(e), r.readU32(h), r.readU32(b);
  EXPECT_EQ(id, window->record.noteId);
  EXPECT_EQ(e, 2u + 2 + 5 + 14 + 3);  // "desk1", To "pc2"
  EXPECT_EQ(sent[18], 0x03);           // version high byte first
  EXPECT_EQ(sent[19], 0x50);
  EXPECT_EQ(std::string(sent.begin() + 22, sent.begin() + 27), "desk1");
  EXPECT_EQ(b, 8u);
  ASSERT_EQ(sent.size(), 18u + e + h + b + 4);
  EXPECT_EQ(std::string(sent.end() - 12, sent.end() - 4), "the body");
  EXPECT_EQ(Bytes(sent.end() - 4, sent.end()), (Bytes{0, 0, 0, 0}));
  // The stored copy and the window are marked sent; the window waits for the report.
  EXPECT_EQ(headersOf("Draft")[0].flags, kNoteFlagsSentNote);
  EXPECT_EQ(window->record.flags & kNoteFlagsSentNote, kNoteFlagsSentNote);
  EXPECT_TRUE(window->bodyReadOnly);
  EXPECT_TRUE(window->animating);
}

TEST_F(NoteTransferTest, FailedConnectionLogsShowsFailureAndLeavesTheNoteUnsent) {
  serverAddress_ = platform::kLoopbackAddress;
  serverPort_ = 1;  // nothing listens there
  manager_ = std::make_unique<CNoteManager>(PostOfficeTest::services());
  FakeNoteWindow* window = newNote("x");
  window->address.to = "pc2";
  EXPECT_EQ(manager_->SendNote(window), 0);
  EXPECT_NE(logText().find("Socket Error! Unable to Connect Message!"), std::string::npos);
  EXPECT_EQ(window->sendState, kSendFailed);
  EXPECT_EQ(window->record.failedTo, "All");
  EXPECT_EQ(headersOf("Draft")[0].flags & kNoteFlagSent, 0u);
}

TEST_F(NoteTransferTest, ReceivedNoteIsFiledInTheInboxAndShown) {
  NoteRecord header = testing::noteWith("Lunch");
  header.sentTo = "x";
  header.failedTo = "y";
  header.thirdList = "hidden";
  const Bytes body{'{', '\\', 'r', 't', 'f', '1', ' ', 'h', 'i', '}', 0, 0xFF};
  ASSERT_TRUE(receive(serverFrame(0x0350, "pc7", "me;", "pc9;", header, body)));
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].first, "Inbox");
  NoteRecord filed;
  std::vector<std::uint8_t> stored;
  ASSERT_EQ(testing::readNote(store_, "Inbox", shown_[0].second, filed, stored), code::kNoteOpened);
  EXPECT_EQ(stored, body);  // byte for byte
  EXPECT_EQ(filed.noteId, shown_[0].second);
  EXPECT_EQ(filed.sender, "pc7");
  EXPECT_EQ(filed.to, "me;");
  EXPECT_EQ(filed.cc, "pc9;");
  EXPECT_EQ(filed.flags, kNoteFlagsReceivedNote);
  EXPECT_EQ(filed.thirdList, "hidden");
  EXPECT_EQ(filed.sentTo, "");
  EXPECT_EQ(filed.failedTo, "");
  EXPECT_EQ(filed.created, header.created);
  EXPECT_EQ(filed.stayOnTop, 1u);
}

// A note posted as the note-sending library posts it (the sender's form of
// the envelope, the closing word) is filed like any other.
TEST_F(NoteTransferTest, NoteInTheLibrarysFormIsFiledToo) {
  NoteFrame frame;
  frame.envelope.version = kLibraryNoteVersion;
  frame.envelope.sender = "srv1";
  frame.envelope.to = "me;";
  std::vector<std::uint8_t> packed;
  NoteRecord header = testing::noteWith("Licence");
  header.formatWord = kLibraryNoteFormatWord;
  ASSERT_EQ(PackNoteHeader(header, packed), 1);
  packed.resize(packed.size() - 4);  // the library writes no creation time
  frame.header = packed;
  frame.body = {'{', '}'};
  ByteWriter w;
  ASSERT_TRUE(encodeNoteFrame(frame, EnvelopeByteOrder::SenderForm, true, w));
  ASSERT_TRUE(receive(w.take(), 2000ms, true));
  const std::vector<NoteRecord> inbox = headersOf("Inbox");
  ASSERT_EQ(inbox.size(), 1u);
  EXPECT_EQ(inbox[0].sender, "srv1");
  EXPECT_EQ(inbox[0].subject, "Licence");
  EXPECT_EQ(inbox[0].formatWord, kNoteFormatWord);
}

TEST_F(NoteTransferTest, OldEnvelopeGivesAnEmptyCc) {
  ASSERT_TRUE(receive(serverFrame(0x0200, "pc7", "me;", "", testing::noteWith("old"), {'b'})));
  EXPECT_EQ(headersOf("Inbox")[0].cc, "");
}

// A note not read whole is not done with (its connection then ends in a
// reset, and the server delivers it again); one whose header is no header
// never will be filed, and is done with.
struct BrokenFrameCase {
  const char* name;
  int cutAt;           // bytes of the frame sent; -1 all
  bool breakHeader;    // the header block is not a header
  bool doneWith;
};

class BrokenFrames : public NoteTransferTest, public ::testing::WithParamInterface<BrokenFrameCase> {};

TEST_P(BrokenFrames, FileNothing) {
  const BrokenFrameCase& c = GetParam();
  Bytes frame = serverFrame(0x0350, "pc7", "me;", "", testing::noteWith("cut"), testing::bodyBytes(3000));
  if (c.breakHeader) frame[16 + 24 + 2] = 0xFF;  // the sender's count of the header runs past its end
  if (c.cutAt >= 0) frame.resize(static_cast<std::size_t>(c.cutAt));
  EXPECT_EQ(receive(frame, 300ms), c.doneWith);
  EXPECT_TRUE(headersOf("Inbox").empty());
  compound::Storage inbox;
  ASSERT_EQ(store_.OpenFolder("Inbox", inbox), code::kFoldersListed);
  std::vector<compound::ElementInfo> elements;
  ASSERT_EQ(inbox.enumerate(elements), compound::Result::ok);
  EXPECT_TRUE(elements.empty());  // not even a header alone
  EXPECT_TRUE(shown_.empty());
  EXPECT_NE(logText().find("Socket Error! Unable to Receive, Message Socket!"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Frames, BrokenFrames,
                         ::testing::Values(BrokenFrameCase{"CutInTheBody", 2000, false, false},
                                           BrokenFrameCase{"CutInThePrefix", 10, false, false},
                                           BrokenFrameCase{"HeaderNotAHeader", -1, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NoteTransferTest, BodyOverTheCapIsRefusedBeforeAnythingIsRead) {
  ByteWriter w;
  w.writeU32(1), w.writeU32(6), w.writeU32(10), w.writeU32(kMaxBodyLength + 1);
  EXPECT_FALSE(receive(w.take(), 300ms));
  EXPECT_NE(logText().find("Socket Error! Unable to Receive, Message Socket!, Code = 90"), std::string::npos);
}

// A server that ended after a delivery and before it took note of it
// delivers the note again: the Inbox that holds it already files it once
// (and shows it once); a note that differs from the one held in its
// sender, date, subject or body is a note of its own. A note without a
// date of its own (the note-sending library's) is dated when the server
// took it, which every delivery of it carries.
struct RepeatCase {
  const char* name;
  std::function<void(NoteFrame&)> change;  // made to the second delivery
  std::size_t filed;
};

class RepeatedDeliveries : public NoteTransferTest, public ::testing::WithParamInterface<RepeatCase> {};

NoteFrame relayedNote(bool ownDate) {
  NoteFrame frame;
  frame.noteId = ownDate ? 9 : 0;
  frame.envelope.version = ownDate ? kClientNoteVersion : kLibraryNoteVersion;
  frame.envelope.sender = "pc7";
  frame.envelope.to = "me;";
  frame.envelope.firstWord = 1'790'000'000;  // when the server took it
  NoteRecord header = testing::noteWith("Minutes");
  EXPECT_EQ(PackNoteHeader(header, frame.header), 1);
  if (!ownDate) frame.header.resize(frame.header.size() - 4);  // no creation time
  frame.body = testing::bodyBytes(5000);
  return frame;
}

Bytes relayedBytes(const NoteFrame& frame) {
  ByteWriter w;
  EXPECT_TRUE(encodeNoteFrame(frame, EnvelopeByteOrder::ServerForm, false, w));
  return w.take();
}

TEST_P(RepeatedDeliveries, FileANoteTheInboxHoldsOnce) {
  const RepeatCase& c = GetParam();
  const bool ownDate = std::string(c.name).find("Library") == std::string::npos;
  NoteFrame first = relayedNote(ownDate);
  ASSERT_TRUE(receive(relayedBytes(first)));
  NoteFrame second = first;
  c.change(second);
  // Done with either way: the server counts it delivered.
  EXPECT_TRUE(receive(relayedBytes(second)));
  EXPECT_EQ(headersOf("Inbox").size(), c.filed);
  EXPECT_EQ(shown_.size(), c.filed);
}

INSTANTIATE_TEST_SUITE_P(
    Notes, RepeatedDeliveries,
    ::testing::Values(
        RepeatCase{"TheSameNoteAgain", [](NoteFrame&) {}, 1},
        RepeatCase{"TheSameNoteWithAnotherServerTime", [](NoteFrame& f) { f.envelope.firstWord += 3600; }, 1},
        RepeatCase{"AnotherDate",
                   [](NoteFrame& f) {
                     NoteRecord header = testing::noteWith("Minutes");
                     header.created += 1;
                     f.header.clear();
                     EXPECT_EQ(PackNoteHeader(header, f.header), 1);
                   },
                   2},
        RepeatCase{"AnotherSender", [](NoteFrame& f) { f.envelope.sender = "pc8"; }, 2},
        RepeatCase{"AnotherBody", [](NoteFrame& f) { f.body.back() ^= 1; }, 2},
        RepeatCase{"LibraryNoteAgain", [](NoteFrame&) {}, 1},
        RepeatCase{"LibraryNoteTakenLater", [](NoteFrame& f) { f.envelope.firstWord += 1; }, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NoteTransferTest, NotesArrivingTogetherGetDifferentIds) {
  std::vector<std::thread> senders;
  for (int i = 0; i < 6; ++i) {
    senders.emplace_back([this, i] {
      receive(serverFrame(0x0350, "pc" + std::to_string(i), "me;", "", testing::noteWith("n"), testing::bodyBytes(900)));
    });
  }
  for (auto& t : senders) t.join();
  std::set<std::uint32_t> ids;
  for (const auto& s : shown_) ids.insert(s.second);
  EXPECT_EQ(ids.size(), 6u);
  EXPECT_EQ(headersOf("Inbox").size(), 6u);
}

// Notes that arrive, shown as the frame shows them (each UM_SHOW_NOTE
// handed to ShowNote) with the steps that follow from the event loop in a
// queue that the test runs.
class ArrivingNotesTest : public NoteTransferTest {
 protected:
  PostOfficeServices services() override {
    PostOfficeServices s = NoteTransferTest::services();
    s.runLater = [this](std::function<void()> step) { steps_.push_back(std::move(step)); };
    s.waitingChanged = [this](std::size_t waiting) { told_.push_back(waiting); };
    return s;
  }
  // Receives `count` notes, each with its show request handed on.
  void arrive(int count) {
    for (int i = 0; i < count; ++i) {
      NoteRecord header = testing::noteWith("arrived " + std::to_string(arrived_++));
      header.displayState = kNoteHidden;
      ASSERT_TRUE(receive(serverFrame(0x0350, "pc7", "me;", "", header, testing::bodyBytes(20))));
      ASSERT_EQ(manager_->ShowNote(shown_.back().first, shown_.back().second, 1), 1);
    }
  }
  // Runs the waiting steps until none is left; the windows each step opened.
  std::vector<std::size_t> runSteps() { return testing::runWaitingSteps(steps_, *manager_); }
  std::size_t shownInTheInbox() {
    std::size_t shown = 0;
    for (const NoteRecord& note : headersOf("Inbox")) shown += note.displayState == kNoteShown ? 1 : 0;
    return shown;
  }
  int arrived_ = 0;
  std::deque<std::function<void()>> steps_;
  std::vector<std::size_t> told_;
};

TEST_F(ArrivingNotesTest, ArrivalsShowInBoundedStepsUpToTheCapAndTheRestWaitInTheInbox) {
  const std::size_t cap = CNoteManager::kMostOpenWindows;
  FakeNoteWindow* typed = newNote("typed meanwhile");
  arrive(static_cast<int>(cap) + 29);
  // Nothing shows before the event loop comes back; one step waits at a time.
  EXPECT_EQ(manager_->windows().size(), 1u);
  EXPECT_EQ(steps_.size(), 1u);
  EXPECT_TRUE(manager_->showingArrivals());
  const std::vector<std::size_t> opened = runSteps();
  EXPECT_FALSE(manager_->showingArrivals());
  ASSERT_GE(opened.size(), (cap - 1) / 4);
  EXPECT_LE(*std::max_element(opened.begin(), opened.end()), 4u);
  // The window open before counts: the cap is on every window open.
  ASSERT_EQ(manager_->windows().size(), cap);
  EXPECT_EQ(manager_->windows()[0], typed);
  EXPECT_EQ(manager_->windows()[1]->record.subject, "arrived 0");
  EXPECT_EQ(manager_->windows().back()->record.subject, "arrived " + std::to_string(cap - 2));
  // The others wait in the Inbox as they were filed, and are counted.
  EXPECT_EQ(headersOf("Inbox").size(), cap + 29);
  EXPECT_EQ(shownInTheInbox(), cap - 1);
  EXPECT_EQ(manager_->waitingNotes(), 30u);
  ASSERT_FALSE(told_.empty());
  EXPECT_EQ(told_.back(), 30u);
  EXPECT_NE(logText().find("Notes that arrived wait in the Inbox (too many notes open), Code = 30\n"),
            std::string::npos)
      << logText();

  // One more waits at once, told as soon as the step sees to it.
  arrive(1);
  runSteps();
  EXPECT_EQ(manager_->windows().size(), cap);
  EXPECT_EQ(told_.back(), 31u);
  // A waiting note opened from the browser shows, beyond the cap, and no
  // longer waits; one deleted and one moved out of the Inbox neither.
  std::vector<NoteRecord> inbox = headersOf("Inbox");
  std::vector<std::uint32_t> waitingIds;
  for (const NoteRecord& note : inbox) {
    if (note.displayState != kNoteShown) waitingIds.push_back(note.noteId);
  }
  ASSERT_EQ(waitingIds.size(), 31u);
  ASSERT_EQ(manager_->ShowNote("Inbox", waitingIds[0], 1), 1);
  EXPECT_EQ(manager_->windows().size(), cap + 1);
  EXPECT_EQ(told_.back(), 30u);
  std::vector<std::uint32_t> deleted{waitingIds[1]};
  ASSERT_EQ(store_.DeleteNotes("Inbox", deleted, true), code::kNotesDeleted);
  EXPECT_EQ(told_.back(), 29u);
  std::vector<std::uint32_t> moved{waitingIds[2]};
  ASSERT_EQ(store_.CopyNotes("Inbox", moved, "Sent", true, false), code::kNotesCopied);
  EXPECT_EQ(manager_->waitingNotes(), 28u);
  EXPECT_EQ(told_.back(), 28u);
  // A copy that keeps the note in the Inbox leaves it waiting.
  std::vector<std::uint32_t> copied{waitingIds[3]};
  ASSERT_EQ(store_.CopyNotes("Inbox", copied, "Sent", true, true), code::kNotesCopied);
  EXPECT_EQ(manager_->waitingNotes(), 28u);
}

TEST(WaitingNotesTip, TheTrayTipSaysHowManyNotesWaitOnALineOfItsOwn) {
  const struct {
    std::size_t waiting;
    const char* tip;
  } kCases[] = {
      {0, "Quorix : Connected to 198.18.0.10"},
      {1, "Quorix : Connected to 198.18.0.10\n1 note waits in the Inbox"},
      {2, "Quorix : Connected to 198.18.0.10\n2 notes wait in the Inbox"},
      {1029, "Quorix : Connected to 198.18.0.10\n1029 notes wait in the Inbox"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(trayTipWithWaitingNotes("Quorix : Connected to 198.18.0.10", c.waiting), c.tip) << c.waiting;
  }
  EXPECT_EQ(trayTipWithWaitingNotes("Quorix : Detecting server...", 3),
            "Quorix : Detecting server...\n3 notes wait in the Inbox");
}

TEST_F(ArrivingNotesTest, AStepLeftWaitingWhenThePostOfficeGoesDoesNothing) {
  arrive(3);
  ASSERT_EQ(steps_.size(), 1u);
  manager_.reset();
  steps_.front()();
  EXPECT_EQ(factory_.made.size(), 0u);
}

Bytes report(std::uint32_t id, const std::vector<std::string>& lists) {
  ByteWriter w;
  w.writeU32(id);
  for (const std::string& list : lists) EXPECT_TRUE(w.writeString16(list));
  return w.take();
}

TEST_F(NoteTransferTest, ReportWithoutFailuresShowsDeliveredAndMovesTheNoteToSent) {
  FakeNoteWindow* window = newNote("x");
  ASSERT_EQ(manager_->SaveNote(window), 1);
  const std::uint16_t id = window->record.noteId;
  manager_->OnSendReport(report(id, {"", "", ""}));
  EXPECT_EQ(window->sendState, kDelivered);
  EXPECT_TRUE(headersOf("Draft").empty());
  ASSERT_EQ(headersOf("Sent").size(), 1u);
  EXPECT_EQ(window->record.folder, "Sent");
  EXPECT_EQ(window->record.noteId, headersOf("Sent")[0].noteId);
}

TEST_F(NoteTransferTest, ReportClosesANoteToBeHiddenAndStillMovesIt) {
  FakeNoteWindow* window = newNote("x");
  ASSERT_EQ(manager_->SaveNote(window), 1);
  window->hideAfterSuccess = true;
  manager_->OnSendReport(report(window->record.noteId, {"", "", ""}));
  EXPECT_TRUE(window->destroyed);
  EXPECT_TRUE(manager_->windows().empty());
  ASSERT_EQ(headersOf("Sent").size(), 1u);
  EXPECT_EQ(headersOf("Sent")[0].displayState, kNoteHidden);
}

TEST_F(NoteTransferTest, FailedRecipientsAreStoredAndShown) {
  FakeNoteWindow* window = newNote("x");
  window->hideAfterSuccess = true;
  ASSERT_EQ(manager_->SaveNote(window), 1);
  manager_->OnSendReport(report(window->record.noteId, {"pc7;", "pc9;"}));  // no third list
  EXPECT_EQ(window->sendState, kSendFailed);
  EXPECT_FALSE(window->destroyed);
  ASSERT_EQ(headersOf("Sent").size(), 1u);
  EXPECT_EQ(headersOf("Sent")[0].failedTo, "pc7;");
  EXPECT_EQ(headersOf("Sent")[0].failedCc, "pc9;");
  EXPECT_EQ(headersOf("Sent")[0].failedThirdList, "");
}

TEST_F(NoteTransferTest, ReportForANoteWhoseWindowIsGoneStaysInDraft) {
  FakeNoteWindow* window = newNote("x");
  ASSERT_EQ(manager_->HideNote(window), 1);
  const std::uint16_t id = headersOf("Draft")[0].noteId;
  manager_->OnSendReport(report(id, {"pc7;"}));
  ASSERT_EQ(headersOf("Draft").size(), 1u);
  EXPECT_EQ(headersOf("Draft")[0].failedTo, "pc7;");
  EXPECT_TRUE(headersOf("Sent").empty());
}

TEST_F(NoteTransferTest, MalformedReportsChangeNothing) {
  FakeNoteWindow* window = newNote("x");
  ASSERT_EQ(manager_->SaveNote(window), 1);
  manager_->OnSendReport({1, 0});
  manager_->OnSendReport({1, 0, 0, 0, 9, 0, 'p'});
  EXPECT_EQ(window->sendState, kSendIdle);
  EXPECT_EQ(headersOf("Draft").size(), 1u);
}

}  // namespace
}  // namespace quorix::client

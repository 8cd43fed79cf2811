// A note on its way: the send runs apart from the window thread, which the
// test plays (the outcomes it is handed are run when the test pumps them),
// against a server on 127.0.0.1 that holds its reads until it is let go.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <condition_variable>
#include <ctime>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "Client/Quorix/notes/post_office.h"
#include "Client/Quorix/notes/post_office_test_support.h"
#include "Common/byte_codec.h"
#include "Platform/network/tcp_listener.h"
#include "Platform/network/tcp_stream.h"
#include "Platform/testing/eventually.h"
#include "Platform/network/wake_signal.h"

namespace quorix::client {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using testing::FakeNoteWindow;

// A server that accepts one connection, reads nothing of it until it is
// let go, and then reads to the end of the stream. Its receive buffer is
// small, so a note it does not read stays in the sender's queue.
class HeldServer {
 public:
  HeldServer() {
    EXPECT_TRUE(platform::openListener({platform::kLoopbackAddress, 0}, 4, listener_).ok());
    const int small = 16 * 1024;
    EXPECT_EQ(::setsockopt(listener_.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small), 0);
    platform::Ipv4Endpoint at;
    EXPECT_TRUE(platform::localEndpoint(listener_, at).ok());
    port_ = at.port;
    thread_ = std::thread([this] { run(); });
  }
  ~HeldServer() {
    stop_.raise();
    thread_.join();
  }
  std::uint16_t port() const { return port_; }
  void letGo() { released_.raise(); }
  // The bytes read once the stream has ended; false when it has not ended
  // within the time.
  bool bytesWhenEnded(Bytes& out, std::chrono::milliseconds timeout = 20s) {
    std::unique_lock lock(mutex_);
    if (!ended_.wait_for(lock, timeout, [this] { return done_; })) return false;
    out = bytes_;
    return true;
  }

 private:
  void run() {
    if (platform::waitReadable(listener_.fd(), &stop_, -1ms) != platform::WaitOutcome::Readable) return;
    platform::Socket connection;
    platform::Ipv4Endpoint peer;
    int error = 0;
    if (platform::acceptConnection(listener_, connection, peer, error) != platform::AcceptCode::Accepted) return;
    if (platform::waitReadable(released_.fd(), &stop_, -1ms) != platform::WaitOutcome::Readable) return;
    Bytes got;
    while (platform::receiveAppending(connection, 64 * 1024, 10000ms, got).ok()) {
    }
    std::lock_guard lock(mutex_);
    bytes_ = std::move(got);
    done_ = true;
    ended_.notify_all();
  }

  platform::Socket listener_;
  std::uint16_t port_ = 0;
  platform::WakeSignal released_;
  platform::WakeSignal stop_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable ended_;
  Bytes bytes_;
  bool done_ = false;
};

class NoteSendingTest : public testing::PostOfficeTest {
 protected:
  void SetUp() override {
    PostOfficeTest::SetUp();
    serverAddress_ = platform::kLoopbackAddress;
  }
  PostOfficeServices services() override {
    PostOfficeServices s = PostOfficeTest::services();
    s.serverPort = server_.port();
    s.sendSilence = silence_;
    s.postToWindowThread = [this](std::function<void()> call) {
      std::lock_guard lock(postedMutex_);
      posted_.push_back(std::move(call));
    };
    return s;
  }
  // Runs what the workers handed over, as the window thread's event loop
  // does, until the condition holds.
  bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
    return quorix::testing::eventually(
        [&] {
          for (;;) {
            std::function<void()> call;
            {
              std::lock_guard lock(postedMutex_);
              if (posted_.empty()) break;
              call = std::move(posted_.front());
              posted_.pop_front();
            }
            call();
          }
          return done();
        },
        limit, 5ms);
  }
  // A note larger than any queue between the two ends.
  FakeNoteWindow* largeNoteTo(const std::string& to) {
    FakeNoteWindow* window = newNote(std::string(8 << 20, 'n'));
    window->address.to = to;
    return window;
  }
  std::vector<std::string> boxTexts() {
    std::lock_guard lock(boxes_.mutex);
    return boxes_.texts;
  }

  HeldServer server_;
  std::chrono::milliseconds silence_ = 30s;
  std::mutex postedMutex_;
  std::deque<std::function<void()>> posted_;
};

TEST_F(NoteSendingTest, NoteGoesApartFromTheWindowThreadAndIsMarkedSentOnceWhole) {
  FakeNoteWindow* window = largeNoteTo("pc2;");
  ASSERT_EQ(manager_->SendNote(window), 1);
  // Back at once, the server having read nothing: the note is on its way.
  EXPECT_TRUE(window->sending);
  EXPECT_TRUE(window->animating);
  EXPECT_TRUE(window->bodyReadOnly);
  std::uint64_t acknowledged = 0;
  std::uint64_t total = 0;
  EXPECT_TRUE(manager_->sendProgress(window, acknowledged, total));
  EXPECT_GT(total, std::uint64_t{8 << 20});
  EXPECT_LT(acknowledged, total);
  EXPECT_EQ(headersOf("Draft")[0].flags & kNoteFlagSent, 0u);
  // A second send of the same note meanwhile starts nothing.
  EXPECT_EQ(manager_->SendNote(window), 0);

  server_.letGo();
  ASSERT_TRUE(pumpUntil([&] { return !window->sending; }));
  Bytes sent;
  ASSERT_TRUE(server_.bytesWhenEnded(sent));
  EXPECT_EQ(sent.size(), total);
  EXPECT_EQ(Bytes(sent.end() - 4, sent.end()), (Bytes{0, 0, 0, 0}));
  EXPECT_EQ(window->record.flags & kNoteFlagsSentNote, kNoteFlagsSentNote);
  EXPECT_EQ(headersOf("Draft")[0].flags & kNoteFlagsSentNote, kNoteFlagsSentNote);
  EXPECT_TRUE(window->animating);  // the report is awaited
  EXPECT_FALSE(manager_->sendProgress(window, acknowledged, total));
  EXPECT_TRUE(boxTexts().empty());
}

TEST_F(NoteSendingTest, ServerThatTakesNothingFailsTheSendAndTheRecipientsStay) {
  silence_ = 300ms;
  manager_ = std::make_unique<CNoteManager>(services());
  FakeNoteWindow* window = largeNoteTo("pc2;");
  window->record.subject = "Plans";
  window->record.sentTo = "pc2;";
  ASSERT_EQ(manager_->SendNote(window), 1);
  ASSERT_TRUE(pumpUntil([&] { return !window->sending; }));
  EXPECT_EQ(window->sendState, kSendFailed);
  EXPECT_EQ(window->record.failedTo, "All");
  EXPECT_FALSE(window->animating);
  EXPECT_FALSE(window->bodyReadOnly);  // open for changes and a new send
  EXPECT_EQ(window->address.to, "pc2;");
  const NoteRecord stored = headersOf("Draft")[0];
  EXPECT_EQ(stored.flags & kNoteFlagSent, 0u);
  EXPECT_EQ(stored.sentTo, "pc2;");
  EXPECT_NE(logText().find("Socket Error! Unable to Send Message!, Code = 110"), std::string::npos) << logText();
  const std::vector<std::string> boxes = boxTexts();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("The note \"Plans\" could not be sent: the connection to the server stopped moving."),
            std::string::npos)
      << boxes[0];
  EXPECT_NE(boxes[0].find("It stays in Draft with its recipients"), std::string::npos) << boxes[0];
}

TEST_F(NoteSendingTest, ReportThatComesBeforeTheEndOfTheSendWaitsForIt) {
  FakeNoteWindow* window = largeNoteTo("pc2;");
  ASSERT_EQ(manager_->SendNote(window), 1);
  ByteWriter report;
  report.writeU32(window->record.noteId);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(report.writeString16(""));
  manager_->OnSendReport(report.take());
  EXPECT_EQ(window->record.folder, "Draft");
  EXPECT_TRUE(window->sending);
  server_.letGo();
  ASSERT_TRUE(pumpUntil([&] { return window->sendState == kDelivered; }));
  ASSERT_EQ(headersOf("Sent").size(), 1u);
  EXPECT_EQ(headersOf("Sent")[0].flags & kNoteFlagsSentNote, kNoteFlagsSentNote);
  EXPECT_TRUE(headersOf("Draft").empty());
  EXPECT_EQ(window->record.folder, "Sent");
}

// What becomes of a note on its way whose window goes meanwhile.
struct WindowGoneCase {
  const char* name;
  bool deleted;          // deleted; otherwise hidden
  bool noteGoesWhole;    // the server gets the whole note
  std::uint32_t flags;   // of the stored note afterwards (none when deleted)
};

class WindowGoneMeanwhile : public NoteSendingTest, public ::testing::WithParamInterface<WindowGoneCase> {};

TEST_P(WindowGoneMeanwhile, NoteGoesOnOrStops) {
  const WindowGoneCase& c = GetParam();
  FakeNoteWindow* window = largeNoteTo("pc2;");
  ASSERT_EQ(manager_->SendNote(window), 1);
  std::uint64_t acknowledged = 0;
  std::uint64_t total = 0;
  ASSERT_TRUE(manager_->sendProgress(window, acknowledged, total));
  ASSERT_EQ(c.deleted ? manager_->DeleteNote(window) : manager_->HideNote(window), 1);
  server_.letGo();
  Bytes sent;
  ASSERT_TRUE(server_.bytesWhenEnded(sent));
  EXPECT_EQ(sent.size() == total, c.noteGoesWhole) << sent.size() << " of " << total;
  ASSERT_TRUE(pumpUntil([&] { return manager_->notesOnTheirWay() == 0; }));
  if (c.deleted) {
    EXPECT_TRUE(headersOf("Draft").empty());
  } else {
    ASSERT_EQ(headersOf("Draft").size(), 1u);
    EXPECT_EQ(headersOf("Draft")[0].flags, c.flags);
  }
  EXPECT_TRUE(boxTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowGoneMeanwhile,
                         ::testing::Values(WindowGoneCase{"Hidden", false, true, kNoteFlagsSentNote},
                                           WindowGoneCase{"Deleted", true, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NoteSendingTest, PostOfficeThatEndsStopsItsSendsWithoutWaitingForThem) {
  FakeNoteWindow* window = largeNoteTo("pc2;");
  ASSERT_EQ(manager_->SendNote(window), 1);
  manager_.reset();
  server_.letGo();
  Bytes sent;
  ASSERT_TRUE(server_.bytesWhenEnded(sent));
  EXPECT_LT(sent.size(), std::size_t{8 << 20});
  // What the ended send hands back finds no post office and does nothing.
  pumpUntil([] { return true; });
}

TEST_F(NoteSendingTest, NoteIsDatedWhenItGoes) {
  FakeNoteWindow* window = largeNoteTo("pc2;");
  window->record.created = 1'000'000'000;  // written long ago
  ASSERT_EQ(manager_->SaveNote(window), 1);
  const auto before = static_cast<std::uint32_t>(std::time(nullptr));
  ASSERT_EQ(manager_->SendNote(window), 1);
  EXPECT_GE(window->record.created, before);
  EXPECT_EQ(headersOf("Draft")[0].created, window->record.created);
  server_.letGo();
  Bytes sent;
  ASSERT_TRUE(server_.bytesWhenEnded(sent));
  // The header on the wire carries the same date.
  ByteReader r(sent);
  std::uint16_t code = 0;
  std::uint32_t id = 0, e = 0, h = 0, b = 0;
  ASSERT_EQ(r.readU16(code), DecodeError::None);
  r.readU32(id), r.readU32(e), r.readU32(h), r.readU32(b);
  NoteRecord onWire;
  int position = 0;
  ASSERT_EQ(ReadNoteHeader(sent.data() + 18 + e, &onWire, h, &position), NoteHeaderResult::Ok);
  EXPECT_EQ(onWire.created, window->record.created);
  ASSERT_TRUE(pumpUntil([&] { return !window->sending; }));
  // Saved again, it is the same note, under the same id.
  const std::uint16_t id0 = window->record.noteId;
  window->modified = true;
  ASSERT_EQ(manager_->SaveNote(window), 1);
  EXPECT_EQ(window->record.noteId, id0);
  EXPECT_EQ(headersOf("Draft").size(), 1u);
}

}  // namespace
}  // namespace quorix::client

// The Quorix program itself (offscreen, its files in a temporary folder, its
// server a fake one on 127.0.0.1) with as many notes reopened at start as it
// keeps open, ended with SIGTERM on two cores that busy loops keep busy: it
// is gone within a second, and every note is still stored as it was.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "Client/Quorix/link/fake_server.h"
#include "Client/Quorix/notes/notes_test_support.h"
#include "Client/Quorix/notes/post_office.h"
#include "Platform/named_event.h"
#include "Platform/paths.h"
#include "Platform/process.h"
#include "Platform/testing/eventually.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::client {
namespace {

using namespace std::chrono_literals;
using testing::Bytes;
using testing::FakeServer;

constexpr const char* kCompanionEvent = "VantorelEvent";
constexpr const char* kLeftClosed = "Notes left on the screen and not opened again (too many notes open), Code = 1";
// One more than are kept open, so that the client log tells when the
// reopening is over.
constexpr int kShownNotes = static_cast<int>(CNoteManager::kMostRestoredWindows) + 1;

cpu_set_t cpus(std::initializer_list<int> numbers) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int n : numbers) CPU_SET(n, &set);
  return set;
}

// Loops that keep the first two processors busy while they live (a minute
// at most).
class BusyCores {
 public:
  BusyCores() {
    for (int core : {0, 1}) {
      loops_.emplace_back([this, core] {
        const cpu_set_t set = cpus({core});
        pthread_setaffinity_np(pthread_self(), sizeof set, &set);
        const auto end = std::chrono::steady_clock::now() + 60s;
        while (!stop_.load(std::memory_order_relaxed) && std::chrono::steady_clock::now() < end) {
        }
      });
    }
  }
  ~BusyCores() {
    stop_ = true;
    for (std::thread& loop : loops_) loop.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> loops_;
};

class RestoredNotesQuitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = temp_.path();
    ASSERT_FALSE(dir_.empty());
    CNotesStore store;
    store.SetBasePath(dir_);
    ASSERT_EQ(store.CreateDefaultFolders(), notes_code::kDone);
    std::vector<NoteRecord> notes;
    for (int i = 0; i < kShownNotes; ++i) {
      notes.push_back(client::testing::noteWith("Left open " + std::to_string(i), kNoteFlagsReceivedNote));
      notes.back().sender = "pc9";
      notes.back().displayState = kNoteShown;
      notes.back().left = 20 + i * 5;
      notes.back().top = 20 + i * 3;
      notes.back().right = notes.back().left + 240;
      notes.back().bottom = notes.back().top + 160;
    }
    const std::string body = "{\\rtf1\\ansi A note that came in and was left on the screen.\\par}";
    ASSERT_EQ(client::testing::saveNotes(store, kInboxFolder, notes, {body.begin(), body.end()}).size(),
              static_cast<std::size_t>(kShownNotes));
  }
  void TearDown() override {
    client_.reset();
    platform::setPathRootsForTesting({dir_ + "/system", dir_ + "/data", dir_ + "/run"});
    EXPECT_TRUE(platform::removeNamedEvent(kCompanionEvent).ok());
    platform::clearPathRootsForTesting();
  }
  // Starts the program on the first two processors only.
  void startOnTwoCores() {
    cpu_set_t mine;
    ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
    const cpu_set_t two = cpus({0, 1});
    ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
    platform::StartOptions options;
    options.replaceEnvironment = true;
    options.environment = server_.programEnvironment(dir_);
    options.errorFile = dir_ + "/client.err";
    options.workingFolder = dir_;
    client_ = std::make_unique<platform::ChildProcess>();
    const bool started = client_->start({QUORIX_PROGRAM}, options).ok();
    sched_setaffinity(0, sizeof mine, &mine);
    ASSERT_TRUE(started);
  }
  std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  quorix::testing::TempFolder temp_;
  std::string dir_;
  FakeServer server_;
  std::unique_ptr<platform::ChildProcess> client_;
};

TEST_F(RestoredNotesQuitTest, SigtermWithEveryNoteReopenedEndsTheProgramWithinASecondOnTwoBusyCores) {
  BusyCores busy;
  startOnTwoCores();
  Bytes datagram;
  ASSERT_TRUE(server_.nextDatagram(datagram, 60s)) << readFile(dir_ + "/client.err");
  ASSERT_TRUE(quorix::testing::eventually(
      [&] { return readFile(dir_ + "/QuorixCliLog").find(kLeftClosed) != std::string::npos; }, 60s, 20ms))
      << readFile(dir_ + "/QuorixCliLog");

  const auto signalled = std::chrono::steady_clock::now();
  client_->signal(SIGTERM);
  int status = -1;
  ASSERT_TRUE(client_->wait(30s, &status).ok()) << readFile(dir_ + "/client.err");
  const auto took = std::chrono::steady_clock::now() - signalled;
  EXPECT_LT(took, 1s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
  EXPECT_EQ(status, 0);

  CNotesStore store;
  store.SetBasePath(dir_);
  std::vector<NoteRecord> inbox;
  ASSERT_EQ(store.ReadFolderHeaders(kInboxFolder, inbox, true), notes_code::kHeadersRead);
  ASSERT_EQ(inbox.size(), static_cast<std::size_t>(kShownNotes));
  for (const NoteRecord& note : inbox) EXPECT_EQ(note.displayState, kNoteShown) << note.noteId;
}

}  // namespace
}  // namespace quorix::client

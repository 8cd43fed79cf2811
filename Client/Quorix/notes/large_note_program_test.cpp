// The Quorix program itself (offscreen, its files in a temporary folder, its
// server a fake one on 127.0.0.1) given a note of one word of 12 MB (60 MB
// with QUORIX_LAN_FULL_SCALE=1) through its message socket, as a careless
// paste or a stranger may send: it files the note and shows it, and
// SIGTERM ends it within a second while the note is still being read.
// Started again, it reopens the note with as many others as it keeps open,
// and SIGTERM again ends it within a second. The most memory it held each
// time is printed (the benchmarks measure the memory a shown note holds).
// And with a note open, SIGTERM while a note of 60 MB is being filed ends
// the program within a second too: the end does not wait for the filing.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <thread>

#include "Client/Quorix/notes/post_office.h"
#include "Client/Quorix/notes/program_test_support.h"
#include "Platform/testing/eventually.h"
#include "Platform/testing/lan_scale.h"

namespace quorix::client {
namespace {

using namespace std::chrono_literals;
using testing::Bytes;

constexpr const char* kLeftClosed = "Notes left on the screen and not opened again (too many notes open), Code = 1\n";

std::size_t wordLetters() { return quorix::testing::lanFullScale() ? 60'000'000 : 12'000'000; }

Bytes oneWord(std::size_t letters) {
  const std::string rtf = "{\\rtf1 MARK x " + std::string(letters, 'B') + "}";
  return {rtf.begin(), rtf.end()};
}

class LargeNoteProgramTest : public testing::NotesProgramTest {};

TEST_F(LargeNoteProgramTest, SigtermEndsTheProgramWithinASecondWithALargeNoteOpenAndReopened) {
  start();
  const Bytes body = oneWord(wordLetters());
  ASSERT_TRUE(push(testing::forwardedNote("One word", body), 120s)) << clientLog();
  // Shown: its window has written it back as shown.
  ASSERT_TRUE(quorix::testing::eventually([&] { return shownInTheInbox() == 1; }, 60s, 100ms)) << clientLog();
  const double shownPeak = peakMemoryMB();
  int status = -1;
  const std::chrono::milliseconds shownEnd = terminate(status);
  EXPECT_EQ(status, 0);
  EXPECT_LT(shownEnd, 1s);
  std::cout << "A note of one word of " << body.size() / 1'000'000 << " MB shown: the program held at most "
            << shownPeak << " MB; SIGTERM ended it in " << shownEnd.count() << " ms\n";

  // As many small notes left on the screen as are kept open, after it: the
  // restore reopens the large note first and leaves the last small one.
  std::vector<NoteRecord> small(CNoteManager::kMostOpenWindows, testing::noteWith("Small", kNoteFlagsReceivedNote));
  for (NoteRecord& note : small) {
    note.displayState = kNoteShown;
    note.right = 240;
    note.bottom = 160;
  }
  const std::string smallBody = "{\\rtf1\\ansi A small note.\\par}";
  ASSERT_EQ(testing::saveNotes(store_, kInboxFolder, small, {smallBody.begin(), smallBody.end()}).size(), small.size());
  start();
  ASSERT_TRUE(quorix::testing::eventually([&] { return clientLog().find(kLeftClosed) != std::string::npos; }, 120s,
                                          50ms))
      << clientLog();
  const double reopenedPeak = peakMemoryMB();
  const std::chrono::milliseconds reopenedEnd = terminate(status);
  EXPECT_EQ(status, 0);
  EXPECT_LT(reopenedEnd, 1s);
  std::cout << "Reopened at the next start: the program held at most " << reopenedPeak << " MB; SIGTERM ended it in "
            << reopenedEnd.count() << " ms\n";

  // The note is stored as it came.
  const std::vector<NoteRecord> filed = inbox();
  ASSERT_EQ(filed.size(), small.size() + 1);
  NoteRecord record;
  Bytes stored;
  ASSERT_EQ(testing::readNote(store_, kInboxFolder, filed[0].noteId, record, stored), notes_code::kNoteOpened);
  EXPECT_EQ(record.subject, "One word");
  EXPECT_EQ(stored, body);
}

TEST_F(LargeNoteProgramTest, SigtermWhileALongNoteIsFiledEndsWithinASecond) {
  start();
  const std::string small = "{\\rtf1\\ansi Lunch at one?\\par}";
  ASSERT_TRUE(push(testing::forwardedNote("Lunch", Bytes(small.begin(), small.end()))));
  ASSERT_TRUE(quorix::testing::eventually([&] { return shownInTheInbox() == 1; }, 60s, 50ms)) << clientLog();
  const std::string inboxFile = dir_ + "/Notes/Inbox";
  const std::uintmax_t before = std::filesystem::file_size(inboxFile);

  // A note of 60 MB: once the program writes it into the Inbox, it is
  // filing it.
  const Bytes body = oneWord(60'000'000);
  std::thread sender([&] { (void)push(testing::forwardedNote("One word", body), 120s); });
  const bool filing = quorix::testing::eventually(
      [&] {
        std::error_code failed;
        const std::uintmax_t now = std::filesystem::file_size(inboxFile, failed);
        return !failed && now > before + (4u << 20);
      },
      120s, 5ms);
  int status = -1;
  const std::chrono::milliseconds took = terminate(status);
  sender.join();
  ASSERT_TRUE(filing) << clientLog();
  EXPECT_EQ(status, 0);
  EXPECT_LT(took, 1s);
  std::cout << "SIGTERM while a note of 60 MB was filed, with a note open: ended in " << took.count() << " ms\n";
  // The Inbox still holds the note filed before, whatever became of the
  // one being filed.
  const std::vector<NoteRecord> filed = inbox();
  ASSERT_FALSE(filed.empty());
  EXPECT_EQ(filed[0].subject, "Lunch");
}

}  // namespace
}  // namespace quorix::client

// The post office's windows and filing, with note windows that need no
// display.
#include "Client/Quorix/notes/post_office.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "Client/Quorix/notes/post_office_test_support.h"

namespace quorix::client {
namespace {

namespace code = notes_code;
using testing::FakeNoteWindow;
using testing::PostOfficeTest;

TEST_F(PostOfficeTest, NewNoteTakesTheDefaultsAndIsNotFiledUntilSaved) {
  profile_->WriteProfileString(kSectionDefault, "Title", "Lunch");
  profile_->WriteProfileInt(kSectionDefault, "FrameColor", 0x123456);
  profile_->WriteProfileInt(kSectionDefault, "StayOnTop", 5);
  FakeNoteWindow* window = newNote("hello");
  EXPECT_EQ(window->createdX, kDefaultPosition);
  EXPECT_EQ(window->createdWidth, 200);
  EXPECT_EQ(window->record.subject, "Lunch");
  EXPECT_EQ(window->record.frameColour, 0x123456u);
  EXPECT_EQ(window->record.stayOnTop, 1u);
  EXPECT_EQ(window->record.folder, "Draft");
  EXPECT_TRUE(window->modified);
  EXPECT_FALSE(window->stored);
  EXPECT_TRUE(headersOf("Draft").empty());
  EXPECT_EQ(window->broughtToFront, 1);
}

TEST_F(PostOfficeTest, NewNoteOpensOnTheNoClutterRectangleWhenAsked) {
  SetNoClutterSettings(true, false, true, 100, 120, 400, 300);
  FakeNoteWindow* window = newNote("");
  EXPECT_EQ(window->createdX, 100);
  EXPECT_EQ(window->createdY, 120);
  EXPECT_EQ(window->createdWidth, 300);
  EXPECT_EQ(window->createdHeight, 180);
}

TEST_F(PostOfficeTest, SavingTwiceKeepsOneIdAndAShorterBodyLeavesNothingBehind) {
  FakeNoteWindow* window = newNote("a rather long first body");
  ASSERT_EQ(manager_->SaveNote(window), 1);
  const std::uint16_t id = window->record.noteId;
  EXPECT_EQ(id, 1);
  EXPECT_TRUE(window->stored);
  window->body = "short";
  window->bodyChanged = true;
  ASSERT_EQ(manager_->SaveNote(window), 1);
  EXPECT_EQ(window->record.noteId, id);
  NoteRecord record;
  std::vector<std::uint8_t> body;
  ASSERT_EQ(testing::readNote(store_, "Draft", id, record, body), code::kNoteOpened);
  EXPECT_EQ(std::string(body.begin(), body.end()), "short");
  EXPECT_EQ(headersOf("Draft").size(), 1u);
}

TEST_F(PostOfficeTest, ShowingAnOpenNoteRaisesItInsteadOfOpeningASecond) {
  const std::uint32_t id = testing::saveNote(store_, "Inbox", testing::noteWith("r"), testing::bodyBytes(40));
  ASSERT_EQ(manager_->ShowNote("Inbox", id, 0), 1);
  ASSERT_EQ(manager_->ShowNote("Inbox", id, 0), 1);
  EXPECT_EQ(manager_->windows().size(), 1u);
  EXPECT_EQ(factory_.last()->broughtToFront, 1);  // the note asked for again comes in front
  EXPECT_EQ(factory_.last()->body.size(), 40u);
  EXPECT_TRUE(factory_.last()->stored);
  EXPECT_FALSE(factory_.last()->modified);
}

// A window lays out its body after the post office has let go of the
// store: a long body never keeps the message socket's handlers from filing
// the notes that arrive meanwhile.
TEST_F(PostOfficeTest, WindowsTakeTheirBodiesWithoutHoldingTheStore) {
  NoteRecord shown = testing::noteWith("shown", kNoteFlagsReceivedNote);
  shown.sender = "pc7";
  shown.displayState = kNoteShown;
  const std::uint32_t id = testing::saveNote(store_, "Inbox", shown, testing::bodyBytes(64));
  std::recursive_mutex* const storeLock = store_.Lock().mutex();
  const struct {
    const char* name;
    std::function<int(CNoteManager&)> open;
  } kCases[] = {
      {"a note left on the screen", [&](CNoteManager& m) { return m.RestoreShownNotes(kNoteShown); }},
      {"a stored note shown", [&](CNoteManager& m) { return m.ShowNote("Inbox", id, 0); }},
      {"a received note shown", [&](CNoteManager& m) { return m.ShowNote("Inbox", id, 1); }},
      {"a reply", [&](CNoteManager& m) { return m.ReplyOrForward("Inbox", id, true, false); }},
      {"a forward", [&](CNoteManager& m) { return m.ReplyOrForward("Inbox", id, false, false); }},
  };
  for (const auto& c : kCases) {
    int loads = 0;
    bool storeFree = true;
    factory_.onLoadBody = [&] {
      ++loads;
      storeFree = storeFree && std::async(std::launch::async, [storeLock] {
                                 return std::unique_lock<std::recursive_mutex>(*storeLock, std::try_to_lock).owns_lock();
                               }).get();
    };
    ASSERT_EQ(c.open(*manager_), 1) << c.name;
    EXPECT_EQ(loads, 1) << c.name;
    EXPECT_TRUE(storeFree) << c.name;
    // The stored body, behind the line a reply or forward puts in front.
    const std::string& body = factory_.last()->body;
    const std::vector<std::uint8_t> stored = testing::bodyBytes(64);
    EXPECT_EQ(body.substr(body.size() - std::min<std::size_t>(body.size(), stored.size())),
              std::string(stored.begin(), stored.end()))
        << c.name;
    for (NoteWindow* window : std::vector<NoteWindow*>(manager_->windows())) manager_->HideNote(window);
  }
}

// Saving every note (as the program's end does) never waits for the store
// while no note has changed: a handler may hold it for seconds while it
// files a long note. A changed note is saved once the store is free.
TEST_F(PostOfficeTest, SavingNotesThatNobodyChangedDoesNotWaitForTheStore) {
  const std::uint32_t id = testing::saveNote(store_, "Inbox", testing::noteWith("r"), testing::bodyBytes(40));
  ASSERT_EQ(manager_->ShowNote("Inbox", id, 0), 1);
  std::promise<void> taken;
  std::promise<void> release;
  std::thread filing([&] {
    auto lock = store_.Lock();
    taken.set_value();
    release.get_future().wait();
  });
  taken.get_future().wait();
  std::future<int> saved = std::async(std::launch::async, [&] { return manager_->SaveAllNotes(); });
  const bool atOnce = saved.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  EXPECT_TRUE(atOnce) << "saving an unchanged note waited for the store";
  release.set_value();
  filing.join();
  EXPECT_EQ(saved.get(), 1);

  // Changed, the note is saved after the store is free again.
  factory_.last()->body = "changed";
  factory_.last()->bodyChanged = true;
  EXPECT_EQ(manager_->SaveAllNotes(), 1);
  NoteRecord record;
  std::vector<std::uint8_t> body;
  ASSERT_EQ(testing::readNote(store_, "Inbox", id, record, body), code::kNoteOpened);
  EXPECT_EQ(std::string(body.begin(), body.end()), "changed");
}

TEST_F(PostOfficeTest, ReceivedNoteOpensAtTheDefaultPlaceWithItsStoredSize) {
  SetNoClutterSettings(true, false, false, 10, 10, 310, 160);
  NoteRecord note = testing::noteWith("r", kNoteFlagsReceivedNote);
  note.left = 10, note.top = 10, note.right = 310, note.bottom = 160;
  const std::uint32_t id = testing::saveNote(store_, "Inbox", note, testing::bodyBytes(5));
  ASSERT_EQ(manager_->ShowNote("Inbox", id, 1), 1);
  EXPECT_EQ(factory_.last()->createdX, kDefaultPosition);
  EXPECT_EQ(factory_.last()->createdWidth, 300);
  EXPECT_EQ(factory_.last()->record.left, 30);  // the window's actual place
}

TEST_F(PostOfficeTest, RestoreReopensShownNotesFirstAndHiddenOnesOnRequest) {
  NoteRecord shown = testing::noteWith("shown");
  shown.displayState = kNoteShown;
  NoteRecord hidden = testing::noteWith("hidden");
  hidden.displayState = kNoteHidden;
  testing::saveNote(store_, "Draft", shown, testing::bodyBytes(3));
  testing::saveNote(store_, "Inbox", hidden, testing::bodyBytes(3));
  ASSERT_EQ(manager_->RestoreShownNotes(kNoteShown), 1);
  ASSERT_EQ(manager_->windows().size(), 1u);
  EXPECT_EQ(manager_->windows()[0]->record.subject, "shown");
  ASSERT_EQ(manager_->RestoreShownNotes(kNoteHidden), 1);
  ASSERT_EQ(manager_->windows().size(), 2u);
  EXPECT_EQ(manager_->windows()[1]->record.subject, "hidden");
  // The reopened note is written back as shown.
  EXPECT_EQ(headersOf("Inbox")[0].displayState, kNoteShown);
}

// The restore through the event loop: the steps wait in a queue and the
// test runs them one by one.
class SteppedRestoreTest : public PostOfficeTest {
 protected:
  PostOfficeServices services() override {
    PostOfficeServices s = PostOfficeTest::services();
    s.runLater = [this](std::function<void()> step) { steps_.push_back(std::move(step)); };
    return s;
  }
  // Runs the waiting steps one at a time until none is left; the windows
  // each step opened.
  std::vector<std::size_t> runSteps() { return testing::runWaitingSteps(steps_, *manager_); }
  std::vector<NoteRecord> notes(const std::string& prefix, int count, std::uint16_t displayState) {
    std::vector<NoteRecord> records;
    for (int i = 0; i < count; ++i) {
      records.push_back(testing::noteWith(prefix + std::to_string(i)));
      records.back().displayState = displayState;
    }
    return records;
  }
  std::deque<std::function<void()>> steps_;
};

TEST_F(SteppedRestoreTest, ManyShownNotesReopenInBoundedStepsUpToTheCapAndTheRestStayStored) {
  const std::size_t cap = CNoteManager::kMostOpenWindows;
  ASSERT_EQ(testing::saveNotes(store_, "Inbox", notes("inbox ", 30, kNoteHidden), testing::bodyBytes(4)).size(), 30u);
  const std::vector<std::uint32_t> shown =
      testing::saveNotes(store_, "Inbox", notes("shown ", static_cast<int>(cap) + 40, kNoteShown), testing::bodyBytes(4));
  ASSERT_EQ(shown.size(), cap + 40);
  FakeNoteWindow* typed = newNote("typed meanwhile");

  ASSERT_EQ(manager_->RestoreShownNotes(kNoteShown), 1);
  EXPECT_EQ(manager_->windows().size(), 1u);  // nothing before the event loop comes back
  EXPECT_TRUE(manager_->restoring());
  // A note that goes between two steps is passed over.
  steps_.front()();
  steps_.pop_front();
  ASSERT_GT(manager_->windows().size(), 1u);
  std::vector<std::uint32_t> gone{shown.back()};
  ASSERT_EQ(store_.DeleteNotes("Inbox", gone, true), code::kNotesDeleted);
  const std::vector<std::size_t> opened = runSteps();
  EXPECT_FALSE(manager_->restoring());
  ASSERT_GT(opened.size(), 10u);
  EXPECT_LE(*std::max_element(opened.begin(), opened.end()), 8u);
  // The window open before counts: the cap is on every window open.
  ASSERT_EQ(manager_->windows().size(), cap);
  EXPECT_EQ(manager_->windows()[0], typed);
  for (std::size_t i = 1; i < cap; ++i) {
    EXPECT_EQ(manager_->windows()[i]->record.subject, "shown " + std::to_string(i - 1)) << i;
  }
  EXPECT_NE(logText().find("Notes left on the screen and not opened again (too many notes open)"), std::string::npos)
      << logText();
  // The notes not reopened are still stored as shown, and come back once
  // there is room.
  std::size_t stillShown = 0;
  for (const NoteRecord& note : headersOf("Inbox")) stillShown += note.displayState == kNoteShown ? 1 : 0;
  EXPECT_EQ(stillShown, cap + 39);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(manager_->HideNote(manager_->windows().back()), 1);
  ASSERT_EQ(manager_->RestoreShownNotes(kNoteShown), 1);
  runSteps();
  ASSERT_EQ(manager_->windows().size(), cap);
  // Hidden now, the last ten stay closed: the ten notes after them come.
  EXPECT_EQ(manager_->windows().back()->record.subject, "shown " + std::to_string(cap + 8));
}

TEST_F(SteppedRestoreTest, ARestoreAskedForDuringAnotherFollowsIt) {
  testing::saveNotes(store_, "Draft", notes("hidden ", 20, kNoteHidden), testing::bodyBytes(4));
  testing::saveNotes(store_, "Inbox", notes("shown ", 20, kNoteShown), testing::bodyBytes(4));
  // Reload: the shown notes, then the hidden ones.
  ASSERT_EQ(manager_->RestoreShownNotes(kNoteShown), 1);
  ASSERT_EQ(manager_->RestoreShownNotes(kNoteHidden), 1);
  EXPECT_EQ(steps_.size(), 1u);  // one step waits at a time
  runSteps();
  ASSERT_EQ(manager_->windows().size(), 40u);
  for (std::size_t i = 0; i < 40; ++i) {
    EXPECT_EQ(manager_->windows()[i]->record.subject, (i < 20 ? "shown " : "hidden ") + std::to_string(i % 20));
  }
  for (const NoteRecord& note : headersOf("Draft")) EXPECT_EQ(note.displayState, kNoteShown);
}

TEST_F(SteppedRestoreTest, HideAllDuringARestoreLeavesTheRestClosed) {
  testing::saveNotes(store_, "Inbox", notes("shown ", 40, kNoteShown), testing::bodyBytes(4));
  ASSERT_EQ(manager_->RestoreShownNotes(kNoteShown), 1);
  steps_.front()();
  steps_.pop_front();
  ASSERT_GT(manager_->windows().size(), 0u);
  ASSERT_EQ(manager_->HideAllNotes(), 1);
  runSteps();
  EXPECT_TRUE(manager_->windows().empty());
  EXPECT_FALSE(manager_->restoring());
}

TEST_F(SteppedRestoreTest, AStepLeftWaitingWhenThePostOfficeGoesDoesNothing) {
  testing::saveNotes(store_, "Inbox", notes("shown ", 30, kNoteShown), testing::bodyBytes(4));
  ASSERT_EQ(manager_->RestoreShownNotes(kNoteShown), 1);
  manager_.reset();
  ASSERT_EQ(steps_.size(), 1u);
  steps_.front()();
  EXPECT_EQ(factory_.made.size(), 0u);
}

TEST_F(PostOfficeTest, HidingWritesTheHiddenStateAndClosesTheWindow) {
  FakeNoteWindow* window = newNote("x");
  ASSERT_EQ(manager_->HideNote(window), 1);
  EXPECT_TRUE(manager_->windows().empty());
  ASSERT_EQ(headersOf("Draft").size(), 1u);
  EXPECT_EQ(headersOf("Draft")[0].displayState, kNoteHidden);
}

TEST_F(PostOfficeTest, HideAllStopsAtANoteThatCannotBeSaved) {
  FakeNoteWindow* first = newNote("1");
  FakeNoteWindow* broken = newNote("2");
  FakeNoteWindow* last = newNote("3");
  broken->failWrite = true;
  EXPECT_EQ(manager_->HideAllNotes(), 0);
  EXPECT_TRUE(last->destroyed);
  EXPECT_FALSE(broken->destroyed);
  EXPECT_FALSE(first->destroyed);
  EXPECT_EQ(manager_->windows().size(), 2u);
  EXPECT_EQ(boxes_.texts, (std::vector<std::string>{"Unable to save."}));
}

TEST_F(PostOfficeTest, SaveAllTriesEveryNoteAndReportsEachFailure) {
  FakeNoteWindow* first = newNote("1");
  FakeNoteWindow* broken = newNote("2");
  FakeNoteWindow* alsoBroken = newNote("3");
  FakeNoteWindow* last = newNote("4");
  broken->failWrite = true;
  alsoBroken->failWrite = true;
  EXPECT_EQ(manager_->SaveAllNotes(), 0);
  EXPECT_TRUE(first->stored);
  EXPECT_TRUE(last->stored);
  EXPECT_EQ(broken->raised, 1);
  EXPECT_EQ(alsoBroken->raised, 1);
  EXPECT_EQ(boxes_.texts.size(), 2u);
  EXPECT_EQ(headersOf("Draft").size(), 2u);  // the failed ones left nothing behind
}

TEST_F(PostOfficeTest, DeletingAnInboxNoteDestroysItWithoutACopyInTrash) {
  const std::uint32_t id = testing::saveNote(store_, "Inbox", testing::noteWith("r"), testing::bodyBytes(5));
  ASSERT_EQ(manager_->ShowNote("Inbox", id, 0), 1);
  ASSERT_EQ(manager_->DeleteNote(factory_.last()), 1);
  EXPECT_TRUE(headersOf("Inbox").empty());
  EXPECT_TRUE(headersOf("Trash").empty());
  EXPECT_TRUE(manager_->windows().empty());
}

// A window's note that is moved away keeps following it: a later save never
// lands on the id that another note has taken meanwhile.
TEST_F(PostOfficeTest, NoteMovedWhileOpenIsSavedWhereItWent) {
  FakeNoteWindow* window = newNote("mine");
  ASSERT_EQ(manager_->SaveNote(window), 1);
  std::vector<std::uint32_t> ids{window->record.noteId};
  ASSERT_EQ(store_.CopyNotes("Draft", ids, "Sent", true, false), code::kNotesCopied);
  EXPECT_EQ(window->record.folder, "Sent");
  EXPECT_EQ(window->record.noteId, ids[0]);
  EXPECT_FALSE(window->destroyed);
  // Another note takes id 1 in Draft.
  const std::uint32_t other = testing::saveNote(store_, "Draft", testing::noteWith("other"), testing::bodyBytes(4));
  EXPECT_EQ(other, 1u);
  window->body = "mine, edited";
  window->bodyChanged = true;
  ASSERT_EQ(manager_->SaveNote(window), 1);
  NoteRecord record;
  std::vector<std::uint8_t> body;
  ASSERT_EQ(testing::readNote(store_, "Draft", other, record, body), code::kNoteOpened);
  EXPECT_EQ(record.subject, "other");
  ASSERT_EQ(testing::readNote(store_, "Sent", ids[0], record, body), code::kNoteOpened);
  EXPECT_EQ(std::string(body.begin(), body.end()), "mine, edited");
}

// A note deleted while its window is open (put into the Trash, or destroyed
// for good in the Trash or with its folder) leaves the desktop: its window
// closes. One put into the Trash keeps what was typed in it, filed as
// hidden, so that it does not come back at the next start.
TEST_F(PostOfficeTest, ADeletedNotesWindowCloses) {
  ASSERT_EQ(store_.AddFolder("Plans"), code::kFolderAdded);
  const struct {
    const char* name;
    const char* folder;
    std::function<void(std::uint32_t id)> remove;
    const char* trashed;  // the body then found in the Trash; null: nothing there
  } cases[] = {
      {"deleted into the Trash", "Draft",
       [&](std::uint32_t id) {
         std::vector<std::uint32_t> ids{id};
         ASSERT_EQ(store_.DeleteNotes("Draft", ids, true), code::kNotesDeleted);
       },
       "typed, not saved"},
      {"moved into the Trash", "Inbox",
       [&](std::uint32_t id) {
         std::vector<std::uint32_t> ids{id};
         ASSERT_EQ(store_.CopyNotes("Inbox", ids, "trash", true, false), code::kNotesCopied);
       },
       "typed, not saved"},
      {"destroyed in the Trash", "Trash",
       [&](std::uint32_t id) {
         std::vector<std::uint32_t> ids{id};
         ASSERT_EQ(store_.DeleteNotes("Trash", ids, true), code::kNotesDeleted);
       },
       nullptr},
      {"deleted with its folder", "Plans",
       [&](std::uint32_t) {
         ASSERT_EQ(store_.DeleteFolder("Plans"), code::kFolderDeleted);
         manager_->FolderDeleted("Plans");
       },
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const NoteRecord& trashed : headersOf("Trash")) {
      std::vector<std::uint32_t> ids{trashed.noteId};
      ASSERT_EQ(store_.DeleteNotes("Trash", ids, true), code::kNotesDeleted);
    }
    const std::uint32_t id = testing::saveNote(store_, c.folder, testing::noteWith(c.name), testing::bodyBytes(3));
    ASSERT_EQ(manager_->ShowNote(c.folder, id, 0), 1);
    FakeNoteWindow* window = factory_.last();
    window->body = "typed, not saved";
    window->bodyChanged = true;
    window->startAnimation();
    c.remove(id);
    EXPECT_TRUE(window->destroyed);
    EXPECT_FALSE(window->animating);
    EXPECT_TRUE(manager_->windows().empty());
    const std::vector<NoteRecord> trash = headersOf("Trash");
    if (c.trashed == nullptr) {
      EXPECT_TRUE(trash.empty());
      continue;
    }
    ASSERT_EQ(trash.size(), 1u);
    EXPECT_EQ(trash[0].displayState, kNoteHidden);
    NoteRecord record;
    std::vector<std::uint8_t> body;
    ASSERT_EQ(testing::readNote(store_, "Trash", trash[0].noteId, record, body), code::kNoteOpened);
    EXPECT_EQ(std::string(body.begin(), body.end()), c.trashed);
  }
  EXPECT_TRUE(boxes_.texts.empty());
}

// Even without being told, a window never writes over another note that
// took its note's id: the stored header's creation time gives it away.
TEST_F(PostOfficeTest, IdTakenByAnotherNoteBehindTheWindowsBackIsLeftAlone) {
  FakeNoteWindow* window = newNote("mine");
  window->record.created = 1'600'000'000;
  ASSERT_EQ(manager_->SaveNote(window), 1);
  const std::uint16_t id = window->record.noteId;
  // Another writer replaces the note under the same id.
  store_.setChangeListener(nullptr);
  std::vector<std::uint32_t> ids{id};
  ASSERT_EQ(store_.DeleteNotes("Draft", ids, true), code::kNotesDeleted);
  EXPECT_EQ(testing::saveNote(store_, "Draft", testing::noteWith("other"), testing::bodyBytes(4)), id);
  window->body = "mine, edited";
  window->modified = true;
  ASSERT_EQ(manager_->SaveNote(window), 1);
  EXPECT_NE(window->record.noteId, id);
  NoteRecord other;
  std::vector<std::uint8_t> body;
  ASSERT_EQ(testing::readNote(store_, "Draft", id, other, body), code::kNoteOpened);
  EXPECT_EQ(other.subject, "other");
}

TEST_F(PostOfficeTest, ReplyToAllAddressesEveryoneButTheSender) {
  NoteRecord received = testing::noteWith("Lunch", kNoteFlagsReceivedNote);
  received.sender = "pc1";
  received.to = "me;pc10";
  received.cc = "pc1;pc9";
  const std::uint32_t id = testing::saveNote(store_, "Inbox", received, {'b', 'o', 'd', 'y'});
  ASSERT_EQ(manager_->ReplyOrForward("Inbox", id, true, true), 1);
  FakeNoteWindow* reply = factory_.last();
  EXPECT_EQ(reply->address.to, "pc1");
  EXPECT_EQ(reply->address.cc, "me;pc10;pc9;");
  EXPECT_EQ(reply->record.subject, "Re: Lunch");
  EXPECT_EQ(reply->record.sender, "");
  EXPECT_EQ(reply->record.folder, "Draft");
  EXPECT_EQ(reply->record.flags, 0u);
  EXPECT_EQ(reply->composeMode, kComposeReply);
  EXPECT_EQ(reply->body, "\n---- Pc1 wrote ----\nbody");
  EXPECT_FALSE(reply->stored);
}

TEST_F(PostOfficeTest, ReplyToANoteWithoutSenderIsAForward) {
  const std::uint32_t id = testing::saveNote(store_, "Draft", testing::noteWith("Plan"), {'x'});
  ASSERT_EQ(manager_->ReplyOrForward("Draft", id, true, false), 1);
  FakeNoteWindow* forward = factory_.last();
  EXPECT_EQ(forward->record.subject, "[Fwd: Plan]");
  EXPECT_EQ(forward->composeMode, kComposeForward);
  EXPECT_EQ(forward->body, "\n---- Original Message ----\nx");
  EXPECT_TRUE(forward->address.to.empty());
  EXPECT_EQ(forward->broughtToFront, 1);
}

TEST_F(PostOfficeTest, BringToFrontRaisesVisibleNotesThatAreNotOnTop) {
  FakeNoteWindow* onTop = newNote("");
  onTop->record.stayOnTop = 1;
  FakeNoteWindow* plain = newNote("");
  plain->record.stayOnTop = 0;
  manager_->BringNotesToFront();
  EXPECT_EQ(onTop->raised, 0);
  EXPECT_EQ(plain->raised, 1);
}

TEST(SendAnimation, FramesAlternateAndOtherStatesRestart) {
  EXPECT_EQ(nextSendFrame(kSendIdle), kSending1);
  EXPECT_EQ(nextSendFrame(kSending1), kSending2);
  EXPECT_EQ(nextSendFrame(kSending2), kSending1);
  EXPECT_EQ(nextSendFrame(kDelivered), kSendIdle);
  EXPECT_EQ(nextSendFrame(kSendFailed), kSendIdle);
}

TEST_F(PostOfficeTest, ASendWithoutReportEndsFailedAfterTwoMinutesOfSteps) {
  FakeNoteWindow* window = newNote("");
  window->StartSendAnimation();
  for (int i = 1; i < kSendAnimationSteps; ++i) window->animationStep();
  EXPECT_NE(window->sendState, kSendFailed);
  window->animationStep();
  EXPECT_EQ(window->sendState, kSendFailed);
  EXPECT_FALSE(window->animating);
}

// A large note over a slow link takes minutes to go: the two minutes a
// report may take are counted from the moment the server has the note.
TEST_F(PostOfficeTest, TheWaitForAReportStartsOnceTheNoteIsWhole) {
  FakeNoteWindow* window = newNote("");
  window->SendStarted();
  for (int i = 0; i < 3 * kSendAnimationSteps; ++i) window->animationStep();
  EXPECT_NE(window->sendState, kSendFailed);
  EXPECT_TRUE(window->animating);
  window->MarkSent();
  for (int i = 1; i < kSendAnimationSteps; ++i) window->animationStep();
  EXPECT_NE(window->sendState, kSendFailed);
  window->animationStep();
  EXPECT_EQ(window->sendState, kSendFailed);
}

// A new note, a reply and a forward are dated when they are written, not
// with the date of the note they answer.
enum class Written { New, Reply, ReplyAll, Forward };
struct WrittenCase {
  const char* name;
  Written kind;
};

class WrittenNotes : public PostOfficeTest, public ::testing::WithParamInterface<WrittenCase> {};

TEST_P(WrittenNotes, AreDatedWhenWritten) {
  NoteRecord received = testing::noteWith("Lunch", kNoteFlagsReceivedNote);
  received.sender = "pc1";
  received.created = 1'000'000'000;  // long ago
  const std::uint32_t id = testing::saveNote(store_, "Inbox", received, {'b'});
  const auto before = static_cast<std::uint32_t>(std::time(nullptr));
  switch (GetParam().kind) {
    case Written::New: ASSERT_EQ(manager_->NewNote(), 1); break;
    case Written::Reply: ASSERT_EQ(manager_->ReplyOrForward("Inbox", id, true, false), 1); break;
    case Written::ReplyAll: ASSERT_EQ(manager_->ReplyOrForward("Inbox", id, true, true), 1); break;
    case Written::Forward: ASSERT_EQ(manager_->ReplyOrForward("Inbox", id, false, false), 1); break;
  }
  const auto after = static_cast<std::uint32_t>(std::time(nullptr));
  FakeNoteWindow* written = factory_.last();
  EXPECT_GE(written->record.created, before);
  EXPECT_LE(written->record.created, after);
  ASSERT_EQ(manager_->SaveNote(written), 1);
  EXPECT_EQ(headersOf("Draft")[0].created, written->record.created);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WrittenNotes,
                         ::testing::Values(WrittenCase{"New", Written::New}, WrittenCase{"Reply", Written::Reply},
                                           WrittenCase{"ReplyToAll", Written::ReplyAll},
                                           WrittenCase{"Forward", Written::Forward}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorix::client

#include "Client/Quorix/history/chronivo_fetch.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>

#include "Client/Quorix/vocabulary/frame_timers.h"

namespace quorix::client {
namespace {

using namespace std::chrono_literals;

struct FakeHost : ChronivoHost {
  bool registered = true;
  bool display = true;
  bool due = true;
  bool windowOpen = false;
  std::vector<int> timers;  // periods set; 0 for a kill
  std::vector<std::string> boxes;
  std::vector<std::string> boxKinds;
  std::vector<ChronivoDisplay> shown;
  int lastDisplaySet = 0;
  int closed = 0;

  bool IsChronivoServerRegistered() override { return registered; }
  bool DisplayChronivo() override { return display; }
  void SetFetchTimer(int periodMs) override { timers.push_back(periodMs); }
  void KillFetchTimer() override { timers.push_back(0); }
  void ShowBox(const std::string& text, const std::string& kind) override {
    boxes.push_back(text);
    boxKinds.push_back(kind);
  }
  std::time_t Now() override { return 1'000'000; }
  SystemTime Today() override {
    SystemTime t;
    t.year = 2024;
    t.month = 7;
    t.day = 4;
    return t;
  }
  bool IsDueToday(std::time_t) override { return due; }
  void SetLastDisplayDate(std::time_t) override { ++lastDisplaySet; }
  bool WindowOpen() override { return windowOpen; }
  bool ShowInWindow(const ChronivoDisplay& display) override {
    shown.push_back(display);
    windowOpen = true;
    return true;
  }
  void CloseWindow() override {
    ++closed;
    windowOpen = false;
  }
};

// The library call answers what the test queues; results come back through
// a queue the test drains as the UI thread would.
class ChronivoFetchTest : public ::testing::Test {
 protected:
  ChronivoFetchTest()
      : fetch_(host_,
               [this](ChronivoItem& item) {
                 std::unique_lock lock(mutex_);
                 released_.wait(lock, [this] { return !hold_; });
                 ++libraryCalls_;
                 item = answer_;
                 return !answer_.empty();
               },
               [this](bool manual, ChronivoItem item) {
                 std::lock_guard lock(mutex_);
                 posted_.emplace_back(manual, std::move(item));
                 released_.notify_all();
               }) {}

  // Waits for the worker's post and hands it to the fetch as the UI would.
  bool deliver() {
    std::unique_lock lock(mutex_);
    if (!released_.wait_for(lock, 10s, [this] { return !posted_.empty(); })) return false;
    auto [manual, item] = posted_.front();
    posted_.pop_front();
    lock.unlock();
    fetch_.OnChronivoReady(manual, item);
    return true;
  }
  void hold(bool on) {
    std::lock_guard lock(mutex_);
    hold_ = on;
    released_.notify_all();
  }

  FakeHost host_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool hold_ = false;
  int libraryCalls_ = 0;
  ChronivoItem answer_{"Story", "1969", "Heading", "www.example.org"};
  std::deque<std::pair<bool, ChronivoItem>> posted_;
  ChronivoFetch fetch_;
};

TEST_F(ChronivoFetchTest, StartSetsTheFirstFetchOnlyWithComponentAndDisplay) {
  fetch_.Start();
  EXPECT_EQ(host_.timers, (std::vector<int>{kChronivoFirstFetchMs}));
  host_.timers.clear();
  host_.registered = false;
  fetch_.Start();
  host_.registered = true;
  host_.display = false;
  fetch_.Start();
  EXPECT_TRUE(host_.timers.empty());
}

TEST_F(ChronivoFetchTest, TheFirstAutomaticItemShowsWhateverTheDateThenOnlyWhenDue) {
  host_.due = false;
  fetch_.OnFetchTimer();
  EXPECT_EQ(host_.timers, (std::vector<int>{0, kChronivoFetchMs}));
  ASSERT_TRUE(deliver());
  ASSERT_EQ(host_.shown.size(), 1u);
  EXPECT_EQ(host_.shown[0].heading, "Heading");
  EXPECT_EQ(host_.shown[0].body, "04 July, 1969\nStory");
  EXPECT_EQ(host_.lastDisplaySet, 1);
  EXPECT_FALSE(fetch_.firstDisplayPending());
  // Later automatic fetches find no pending request and start nothing.
  fetch_.OnFetchTimer();
  EXPECT_FALSE(fetch_.fetchRunning());
  // An automatic item that is not due, or meets an open window, is not shown.
  fetch_.StartChronivoFetch(false);
  ASSERT_TRUE(deliver());
  EXPECT_EQ(host_.shown.size(), 1u);
  host_.due = true;
  fetch_.StartChronivoFetch(false);
  ASSERT_TRUE(deliver());
  EXPECT_EQ(host_.shown.size(), 1u) << "the open window keeps its item";
  host_.windowOpen = false;
  fetch_.StartChronivoFetch(false);
  ASSERT_TRUE(deliver());
  EXPECT_EQ(host_.shown.size(), 2u);
}

TEST_F(ChronivoFetchTest, EmptyAutomaticFetchesRetryQuietly) {
  answer_ = {};
  for (int i = 0; i < 3; ++i) {
    fetch_.OnFetchTimer();
    ASSERT_TRUE(deliver());
  }
  EXPECT_TRUE(host_.boxes.empty());
  EXPECT_TRUE(host_.shown.empty());
  EXPECT_TRUE(fetch_.firstDisplayPending());
  EXPECT_EQ(host_.timers.back(), kChronivoFetchMs);
}

TEST_F(ChronivoFetchTest, TheTrayCommandWithoutComponentSaysSo) {
  host_.registered = false;
  fetch_.OnChronivoCommand();
  EXPECT_EQ(host_.boxes, (std::vector<std::string>{"No Chronivo server found"}));
  EXPECT_FALSE(fetch_.fetchRunning());
}

TEST_F(ChronivoFetchTest, AManualFetchWithNothingSaysNoServerOnce) {
  answer_ = {};
  fetch_.OnChronivoCommand();
  ASSERT_TRUE(deliver());
  EXPECT_EQ(host_.boxes, (std::vector<std::string>{"No Chronivo server found."}));
  EXPECT_FALSE(fetch_.manualRequestPending());
}

TEST_F(ChronivoFetchTest, AManualItemShowsEvenWithTheDisplaySwitchedOffAndNextFetchesAgain) {
  host_.display = false;
  host_.due = false;
  fetch_.OnChronivoCommand();
  ASSERT_TRUE(deliver());
  ASSERT_EQ(host_.shown.size(), 1u);
  answer_.text3 = "   ";
  fetch_.OnWindowCommand(kChronivoNext);
  EXPECT_TRUE(fetch_.manualRequestPending());
  ASSERT_TRUE(deliver());
  ASSERT_EQ(host_.shown.size(), 2u) << "Next shows in the same window";
  EXPECT_EQ(host_.shown[1].heading, "This day in history.");
  fetch_.OnWindowCommand(kChronivoClose);
  EXPECT_EQ(host_.closed, 1);
  EXPECT_FALSE(fetch_.manualRequestPending());
}

TEST_F(ChronivoFetchTest, ARequestWhileOneRunsSaysInProgressWithoutStacking) {
  hold(true);
  fetch_.OnChronivoCommand();
  EXPECT_TRUE(fetch_.fetchRunning());
  fetch_.OnChronivoCommand();
  fetch_.OnFetchTimer();  // the first display is still pending: an automatic start
  ASSERT_EQ(host_.boxes.size(), 2u);
  for (std::size_t i = 0; i < host_.boxes.size(); ++i) {
    EXPECT_EQ(host_.boxes[i], "Chronivo in progress");
    EXPECT_FALSE(host_.boxKinds[i].empty()) << "a kind keeps a second box from stacking on the first";
  }
  hold(false);
  ASSERT_TRUE(deliver());
  EXPECT_FALSE(fetch_.fetchRunning());
  EXPECT_EQ(libraryCalls_, 1);
}

struct ComposeCase {
  const char* name;
  ChronivoItem item;
  const char* heading;
  const char* body;
};

const ComposeCase kCompose[] = {
    {"Plain", {"Story", "1969", "Heading", "l"}, "Heading", "04 July, 1969\nStory"},
    {"StoryCleaned", {"\nNews: The Story:\n ", "1969", "  Heading  ", "l"}, "Heading", "04 July, 1969\nThe Story"},
    {"BlankHeading", {"s", "every year", " \t ", "l"}, "This day in history.", "04 July, every year\ns"},
    {"EmptyHeading", {"s", "", "", "l"}, "This day in history.", "04 July, \ns"},
    // A removal that forms the word again removes that too.
    {"NewsInsideNews", {"NeNewsws: story", "1969", "h", "l"}, "h", "04 July, 1969\nstory"},
    {"NewsAcrossAColon", {"Ne:ws Ne\nws story", "1969", "h", "l"}, "h", "04 July, 1969\nstory"},
    {"NewsNestedDeep", {"NeNeNewswsws", "1969", "h", "l"}, "h", "04 July, 1969\n"},
};

class ComposeItem : public ::testing::TestWithParam<ComposeCase> {};

TEST_P(ComposeItem, MakesHeadingAndBody) {
  SystemTime today;
  today.month = 7;
  today.day = 4;
  const ChronivoDisplay display = ComposeChronivoItem(GetParam().item, today);
  EXPECT_EQ(display.heading, GetParam().heading);
  EXPECT_EQ(display.body, GetParam().body);
  EXPECT_EQ(display.link, "l");
}

INSTANTIATE_TEST_SUITE_P(Texts, ComposeItem, ::testing::ValuesIn(kCompose),
                         [](const auto& info) { return std::string(info.param.name); });

struct LinkCase {
  const char* name;
  const char* given;
  const char* shown;
  const char* opened;
};

const LinkCase kLinks[] = {
    {"UrlWordColonBlank", "URL: www.Example.org/Page", "www.example.org/page", "http://www.example.org/page"},
    {"SchemeLosesItsColonButOpensRight", "http://www.example.org", "http//www.example.org",
     "http://www.example.org"},
    {"HttpsLosesItsColon", " HTTPS://secure.example.org ", "https//secure.example.org",
     "https://secure.example.org"},
    {"NetworkPathUnchanged", "\\\\server\\share\\file.txt", "\\\\server\\share\\file.txt",
     "\\\\server\\share\\file.txt"},
    {"OneCharacter", "x", "x", "x"},
    {"Empty", "   ", "", ""},
    {"UrlInsideRemoved", "www.curly.org", "www.cy.org", "http://www.cy.org"},
    {"UrlInsideUrl", "uURLrl: www.example.org", "www.example.org", "http://www.example.org"},
    {"UrlAcrossAColon", "u:rl www.example.org u:r:l", "www.example.org", "http://www.example.org"},
};

class LinkCleaning : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkCleaning, ShowsAndOpens) {
  const std::string shown = CleanLinkText(GetParam().given);
  EXPECT_EQ(shown, GetParam().shown);
  EXPECT_EQ(LinkToOpen(shown), GetParam().opened);
}

INSTANTIATE_TEST_SUITE_P(Links, LinkCleaning, ::testing::ValuesIn(kLinks),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorix::client

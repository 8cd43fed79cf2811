#include "Client/Quorix/notes/browser_manager.h"

#include <gtest/gtest.h>

#include "Client/Quorix/notes/post_office_test_support.h"

namespace quorix::client {
namespace {

class FakeBrowser : public NotesBrowserWindow {
 public:
  int showState() const override { return state; }
  void restoreAndActivate() override { ++restored; }
  void destroy() override { destroyed = true; }
  void AddNote(const NoteRecord& r) override { added.push_back(r.noteId); }
  void RemoveNote(const NoteRecord& r) override { removed.push_back(r.noteId); }
  int state = 1;
  int restored = 0;
  bool destroyed = false;
  std::vector<std::uint32_t> added, removed;
};

// The browser manager over a profile of its own; the windows it makes are
// kept by the test.
class BrowserManagerTest : public testing::PostOfficeTest {
 protected:
  void SetUp() override {
    PostOfficeTest::SetUp();
    browsers_.setWindowMaker([this](bool maximised, std::function<void()>) -> NotesBrowserWindow* {
      made_.push_back(std::make_unique<FakeBrowser>());
      madeMaximised_.push_back(maximised);
      return made_.back().get();
    });
  }
  // The windows outlive the manager, which closes the open one when it goes.
  std::vector<std::unique_ptr<FakeBrowser>> made_;
  std::vector<bool> madeMaximised_;
  CNotesBrowserManager browsers_;
};

struct ClosedCase {
  const char* name;
  int state;
  int stored;
};

class ClosedBrowser : public BrowserManagerTest, public ::testing::WithParamInterface<ClosedCase> {};

TEST_P(ClosedBrowser, StoresItsShowStateAndOpensAsItWas) {
  ASSERT_EQ(browsers_.ShowBrowser(), 1);
  made_[0]->state = GetParam().state;
  EXPECT_EQ(browsers_.OnBrowserClosed(), 1);
  EXPECT_TRUE(made_[0]->destroyed);
  EXPECT_EQ(readSettingInt(kSectionWindowPos, "NoteBrowser-showCmd"), GetParam().stored);
  ASSERT_EQ(browsers_.ShowBrowser(), 1);
  EXPECT_EQ(madeMaximised_[1], GetParam().stored == 3);
}

INSTANTIATE_TEST_SUITE_P(States, ClosedBrowser,
                         ::testing::Values(ClosedCase{"Normal", 1, 1}, ClosedCase{"Minimised", 2, 1},
                                           ClosedCase{"Maximised", 3, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BrowserManagerTest, OneBrowserAtATimeAndNoteChangesReachIt) {
  NoteRecord note;
  note.noteId = 5;
  EXPECT_EQ(browsers_.NoteSaved(&note), 1);  // no browser: nothing to tell
  ASSERT_EQ(browsers_.ShowBrowser(), 1);
  EXPECT_EQ(browsers_.ShowBrowser(), 0);
  EXPECT_EQ(made_.size(), 1u);
  EXPECT_EQ(made_[0]->restored, 1);
  browsers_.NoteSaved(&note);
  browsers_.NoteDeleted(&note);
  EXPECT_EQ(browsers_.NoteSaved(nullptr), 0);
  EXPECT_EQ(made_[0]->added, (std::vector<std::uint32_t>{5}));
  EXPECT_EQ(made_[0]->removed, (std::vector<std::uint32_t>{5}));
}

}  // namespace
}  // namespace quorix::client

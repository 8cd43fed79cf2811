#include "Client/Quorix/preferences/preferences_values.h"

#include <gtest/gtest.h>

#include "Client/Quorix/settings/client_profile.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::client {
namespace {

class PreferencesValues : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(store_.open(folder_ / "user.settings"), settings::SettingsResult::Ok);
    setApplicationProfile(&profile_);
  }
  void TearDown() override { setApplicationProfile(nullptr); }
  std::vector<std::string> zones() const { return profile_.KeyValueNames(kKeyTimeZones); }

  ::quorix::testing::TempFolder folder_;
  settings::SettingsStore store_;
  Profile profile_{&store_};
};

TEST_F(PreferencesValues, TimeSyncWithoutTheKeyShowsTheFourDefaultsAndOkWritesExactlyThem) {
  TimeSyncPageValues v = LoadTimeSyncPage();
  ASSERT_EQ(v.cityChecked.size(), 167u);
  std::vector<int> checked;
  for (std::size_t i = 0; i < v.cityChecked.size(); ++i) {
    if (v.cityChecked[i]) checked.push_back(static_cast<int>(i));
  }
  EXPECT_EQ(checked, (std::vector<int>{57, 110, 112, 152}));
  EXPECT_FALSE(profile_.KeyExists(kKeyTimeZones));
  SaveTimeSyncPage(v, true);
  EXPECT_EQ(zones(), (std::vector<std::string>{"Frankfurt", "New Delhi", "New York", "Tokyo"}));
}

TEST_F(PreferencesValues, UncheckingEveryCityLeavesAnEmptyKeyThatChoosesNone) {
  TimeSyncPageValues v = LoadTimeSyncPage();
  v.cityChecked.assign(v.cityChecked.size(), false);
  SaveTimeSyncPage(v, true);
  EXPECT_TRUE(profile_.KeyExists(kKeyTimeZones));
  EXPECT_TRUE(zones().empty());
  for (bool c : LoadTimeSyncPage().cityChecked) EXPECT_FALSE(c);
}

TEST_F(PreferencesValues, WithoutACityListTheChosenCitiesStayAndTheSwitchesAreWritten) {
  ASSERT_TRUE(profile_.ReplaceKeyValues(kKeyTimeZones, {"Sydney", "Zurich"}));
  TimeSyncPageValues v = LoadTimeSyncPage();
  v.cityChecked.clear();
  v.show24Hour = true;
  v.timeSync = false;
  SaveTimeSyncPage(v, false);
  EXPECT_EQ(zones(), (std::vector<std::string>{"Sydney", "Zurich"}));
  bool timeSync = true, info = false, h24 = false, holidays = false;
  GetTimeSyncSettings(&timeSync, &info, &h24, &holidays);
  EXPECT_FALSE(timeSync);
  EXPECT_TRUE(h24);
}

TEST_F(PreferencesValues, PostPageReadsDefaultsAndWritesEveryValue) {
  PostPageValues v = LoadPostPage();
  EXPECT_EQ(v.frameColor, 0x63B3BEu);
  EXPECT_EQ(v.clientColor, 0xD3EAEDu);
  EXPECT_EQ(v.titleTextColor, 0xFF0000u);
  EXPECT_EQ(v.title, "Quorix");
  v.title = "Memo";
  v.stayOnTop = true;
  v.frameColor = 0x123456;
  SavePostPage(v);
  const PostPageValues back = LoadPostPage();
  EXPECT_EQ(back.title, "Memo");
  EXPECT_TRUE(back.stayOnTop);
  EXPECT_FALSE(back.showDate);
  EXPECT_EQ(back.frameColor, 0x123456u);
}

TEST_F(PreferencesValues, NoClutterWithoutAStoredRectangleReadsBackOff) {
  OptionsPageValues v = LoadOptionsPage();
  EXPECT_FALSE(v.noClutter);
  v.noClutter = v.applyToReceived = true;
  SaveOptionsPage(v);
  EXPECT_FALSE(LoadOptionsPage().noClutter);
  v.rect = {10, 20, 210, 220};
  SaveOptionsPage(v);
  EXPECT_TRUE(LoadOptionsPage().noClutter);
  v.rect = {};
  v.closeAction = 1;
  v.confirmDelete = false;
  SaveOptionsPage(v);
  const OptionsPageValues back = LoadOptionsPage();
  EXPECT_TRUE(back.noClutter) << "a page without a sample keeps the stored rectangle";
  EXPECT_EQ(back.closeAction, 1);
  EXPECT_FALSE(back.confirmDelete);
}

TEST_F(PreferencesValues, UncheckingBothApplyBoxesUnchecksNoClutter) {
  OptionsPageValues v;
  v.noClutter = true;
  v.applyToReceived = true;
  OptionsAfterApplyClicked(v);
  EXPECT_TRUE(v.noClutter);
  v.applyToReceived = false;
  OptionsAfterApplyClicked(v);
  EXPECT_FALSE(v.noClutter);
  EXPECT_FALSE(OptionsDependentsEnabled(v));
}

TEST_F(PreferencesValues, ChronivoSwitch) {
  EXPECT_TRUE(LoadChronivoPage());
  SaveChronivoPage(false);
  EXPECT_FALSE(LoadChronivoPage());
}

}  // namespace
}  // namespace quorix::client

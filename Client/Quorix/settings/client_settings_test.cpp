#include "Client/Quorix/settings/client_settings.h"

#include <gtest/gtest.h>

#include <tuple>

#include "Platform/testing/temp_folder.h"

#include <filesystem>

#include "Client/Quorix/settings/client_profile.h"

namespace quorix::client {
namespace {

class ClientSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = temp_.path();
    ASSERT_FALSE(dir_.empty());
    ASSERT_EQ(store_.open(dir_ + "/Quorix.settings"), settings::SettingsResult::Ok);
    setApplicationProfile(&profile_);
  }
  void TearDown() override {
    setApplicationProfile(nullptr);
  }
  quorix::testing::TempFolder temp_;
  std::string dir_;
  settings::SettingsStore store_;
  Profile profile_{&store_};
};

struct DefaultCase {
  const char* section;
  const char* name;
  int intDefault;
  const char* textDefault;
};

// Every value with the default a fresh user reads.
constexpr DefaultCase kDefaults[] = {
    {"Default", "Default", 0, nullptr},
    {"Default", "FrameColor", 0x63B3BE, nullptr},
    {"Default", "ClientColor", 0xD3EAED, nullptr},
    {"Default", "TitleTextColor", 0xFF0000, nullptr},
    {"Default", "StayOnTop", 0, nullptr},
    {"Default", "ShowDate", 0, nullptr},
    {"Default", "Title", 0, "Quorix"},
    {"Default", "ShowReceivedOnTop", 1, nullptr},
    {"Default", "HideOnReceive", 0, nullptr},
    {"Default", "BeepOnReceive", 1, nullptr},
    {"Default", "DeleteOnSend", 1, nullptr},
    {"Default", "KeepACopyOnSent", 1, nullptr},
    {"Default", "ReturnReceiptsForAll", 0, nullptr},
    {"Default", "SendReceiptsToReceipts", 1, nullptr},
    {"Default", "NoClutter", -1, nullptr},
    {"Default", "NoClutterReceived", -1, nullptr},
    {"Default", "NoClutterNewNote", -1, nullptr},
    {"Default", "Left", 0, nullptr},
    {"Default", "Top", 0, nullptr},
    {"Default", "Right", 0, nullptr},
    {"Default", "Bottom", 0, nullptr},
    {"Default", "ConfirmNoteDelete", -1, nullptr},
    {"Default", "XHideDeleteNote", -1, nullptr},
    {"Default", "DeleteOnSuccessfulSend", -1, nullptr},
    {"Default", "LastChronivoDisplayTime", 0, ""},
    {"Default", "DisplayChronivo", 1, nullptr},
    {"Default", "DisplayChronivoPosX", 100, nullptr},
    {"Default", "DisplayChronivoPosY", 100, nullptr},
    {"Default", "TimeSync", 1, nullptr},
    {"Default", "ShowTimeZoneInfo", 1, nullptr},
    {"Default", "Show24HourFormat", 0, nullptr},
    {"Default", "ShowHolidays", 1, nullptr},
    {"WindowPos", "NoteBrowser-showCmd", 0, nullptr},
    {"WindowPos", "Reminder-showCmd", 0, nullptr},
    {"WindowPos", "MyNetwork-showCmd", 0, nullptr},
    {"WindowPos", "MyNetwork-Left", 0, nullptr},
    {"WindowPos", "MyNetwork-Top", 0, nullptr},
    {"WindowPos", "MyNetwork-Width", 0, nullptr},
    {"WindowPos", "MyNetwork-Height", 0, nullptr},
    {"CmdLineParam", "SplashScreen", 0, ""},
};

TEST_F(ClientSettingsTest, EveryValueReadsItsDefaultWhenAbsentAndRoundTrips) {
  EXPECT_EQ(settingDefinitions().size(), std::size(kDefaults));
  for (const DefaultCase& c : kDefaults) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.name);
    ASSERT_NE(findSettingDefinition(c.section, c.name), nullptr);
    if (c.textDefault != nullptr) {
      EXPECT_EQ(readSettingString(c.section, c.name), c.textDefault);
      ASSERT_TRUE(profile_.WriteProfileString(c.section, c.name, "stored text"));
      EXPECT_EQ(readSettingString(c.section, c.name), "stored text");
    } else {
      EXPECT_EQ(readSettingInt(c.section, c.name), c.intDefault);
      ASSERT_TRUE(profile_.WriteProfileInt(c.section, c.name, 12345));
      EXPECT_EQ(readSettingInt(c.section, c.name), 12345);
    }
  }
  // Reading never wrote a default back: only the values written are stored.
  EXPECT_EQ(store_.valueNames("Default").size(), 32u);
}

TEST_F(ClientSettingsTest, FreshUserReadsTheDefaultSwitches) {
  bool timeSync = false, zoneInfo = false, h24 = true, holidays = false;
  GetTimeSyncSettings(&timeSync, &zoneInfo, &h24, &holidays);
  EXPECT_TRUE(timeSync);
  EXPECT_TRUE(zoneInfo);
  EXPECT_FALSE(h24);
  EXPECT_TRUE(holidays);
  EXPECT_TRUE(GetConfirmNoteDelete());
  EXPECT_FALSE(GetCloseDeletesNote());
  EXPECT_FALSE(GetDeleteOnSuccessfulSend());
  EXPECT_EQ(GetDisplayChronivo(), 1);
  int x = 0, y = 0;
  GetChronivoWindowPos(&x, &y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 100);
}

TEST_F(ClientSettingsTest, TheNetworkWindowsPlacementRoundTripsAndIsNoneWithoutASize) {
  EXPECT_EQ(GetNetworkWindowPlacement().width, 0);
  SetNetworkWindowPlacement({40, 30, 900, 640, 3});
  const WindowPlacement kept = GetNetworkWindowPlacement();
  EXPECT_EQ(std::tie(kept.left, kept.top, kept.width, kept.height, kept.showCommand),
            std::make_tuple(40, 30, 900, 640, 3));
  profile_.WriteProfileInt("WindowPos", "MyNetwork-Height", 0);
  EXPECT_EQ(GetNetworkWindowPlacement().width, 0);
}

TEST_F(ClientSettingsTest, TimeSyncSettingsRoundTrip) {
  SetTimeSyncSettings(false, true, true, false);
  bool timeSync = true, zoneInfo = false, h24 = false, holidays = true;
  GetTimeSyncSettings(&timeSync, &zoneInfo, &h24, &holidays);
  EXPECT_FALSE(timeSync);
  EXPECT_TRUE(zoneInfo);
  EXPECT_TRUE(h24);
  EXPECT_FALSE(holidays);
  EXPECT_EQ(store_.readDword("Default", "TimeSync"), std::optional<std::uint32_t>(0));
}

TEST_F(ClientSettingsTest, NoClutterWithoutRectangleReadsOff) {
  profile_.WriteProfileInt("Default", "NoClutter", 1);
  bool on = true, received = true, newNote = true;
  NoClutterRect rect;
  GetNoClutterSettings(&on, &received, &newNote, &rect);
  EXPECT_FALSE(on);
  EXPECT_FALSE(received);
  EXPECT_FALSE(newNote);
}

TEST_F(ClientSettingsTest, NoClutterOffWritesOnlyItsSwitch) {
  SetNoClutterSettings(true, true, false, 10, 20, 300, 400);
  SetNoClutterSettings(false, false, true, 0, 0, 0, 0);
  bool on = true, received = false, newNote = true;
  NoClutterRect rect;
  GetNoClutterSettings(&on, &received, &newNote, &rect);
  EXPECT_FALSE(on);
  EXPECT_TRUE(received);   // kept from before
  EXPECT_FALSE(newNote);   // kept from before
  EXPECT_EQ(rect.right, 300);
  SetNoClutterSettings(true, false, true, 0, 0, 0, 0);  // all-zero rectangle: coordinates kept
  GetNoClutterSettings(&on, &received, &newNote, &rect);
  EXPECT_TRUE(on);
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.bottom, 400);
}

struct FlagCase {
  const char* name;
  const char* value;
  int stored;
  bool expected;
};

class StoredFlag : public ClientSettingsTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(StoredFlag, ReadsAsTheAccessorSays) {
  const FlagCase& c = GetParam();
  profile_.WriteProfileInt("Default", c.value, c.stored);
  bool actual = false;
  if (std::string(c.value) == "XHideDeleteNote") actual = GetCloseDeletesNote();
  if (std::string(c.value) == "DeleteOnSuccessfulSend") actual = GetDeleteOnSuccessfulSend();
  if (std::string(c.value) == "ConfirmNoteDelete") actual = GetConfirmNoteDelete();
  EXPECT_EQ(actual, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, StoredFlag,
    ::testing::Values(FlagCase{"CloseDeletesOne", "XHideDeleteNote", 1, true},
                      FlagCase{"CloseHidesTwo", "XHideDeleteNote", 2, false},
                      FlagCase{"DeleteOnSendMinusOne", "DeleteOnSuccessfulSend", -1, false},
                      FlagCase{"DeleteOnSendZero", "DeleteOnSuccessfulSend", 0, false},
                      FlagCase{"DeleteOnSendFive", "DeleteOnSuccessfulSend", 5, true},
                      FlagCase{"ConfirmZero", "ConfirmNoteDelete", 0, false},
                      FlagCase{"ConfirmMinusOne", "ConfirmNoteDelete", -1, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClientSettingsTest, ChronivoDueTodayIgnoresLetterCase) {
  const std::time_t now = 1'700'000'000;
  EXPECT_EQ(IsChronivoDueToday(now), 1);
  SetLastChronivoDisplayDate(now);
  EXPECT_EQ(IsChronivoDueToday(now), 0);
  std::string upper = chronivoDateText(now);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  profile_.WriteProfileString("Default", "LastChronivoDisplayTime", upper);
  EXPECT_EQ(IsChronivoDueToday(now), 0);
  EXPECT_EQ(IsChronivoDueToday(now + 86400 * 2), 1);
}

TEST_F(ClientSettingsTest, WithoutApplicationGettersLeaveOutputsAlone) {
  setApplicationProfile(nullptr);
  bool timeSync = false;
  GetTimeSyncSettings(&timeSync, nullptr, nullptr, nullptr);
  EXPECT_FALSE(timeSync);
  EXPECT_EQ(GetDisplayChronivo(), 0);
  SetDisplayChronivo(false);
  EXPECT_FALSE(store_.readDword("Default", "DisplayChronivo").has_value());
}

}  // namespace
}  // namespace quorix::client

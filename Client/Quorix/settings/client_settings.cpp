#include "Client/Quorix/settings/client_settings.h"

#include <strings.h>

#include "Client/Quorix/settings/client_profile.h"
#include "Platform/time/local_calendar.h"

namespace quorix::client {
namespace {

constexpr SettingDefinition kDefinitions[] = {
    {kSectionDefault, "Default", SettingKind::Int, 0, nullptr},
    {kSectionDefault, "FrameColor", SettingKind::Int, 0x63B3BE, nullptr},
    {kSectionDefault, "ClientColor", SettingKind::Int, 0xD3EAED, nullptr},
    {kSectionDefault, "TitleTextColor", SettingKind::Int, 0xFF0000, nullptr},
    {kSectionDefault, "StayOnTop", SettingKind::Int, 0, nullptr},
    {kSectionDefault, "ShowDate", SettingKind::Int, 0, nullptr},
    {kSectionDefault, "Title", SettingKind::String, 0, "Quorix"},
    {kSectionDefault, "ShowReceivedOnTop", SettingKind::Int, 1, nullptr},
    {kSectionDefault, "HideOnReceive", SettingKind::Int, 0, nullptr},
    {kSectionDefault, "BeepOnReceive", SettingKind::Int, 1, nullptr},
    {kSectionDefault, "DeleteOnSend", SettingKind::Int, 1, nullptr},
    {kSectionDefault, "KeepACopyOnSent", SettingKind::Int, 1, nullptr},
    {kSectionDefault, "ReturnReceiptsForAll", SettingKind::Int, 0, nullptr},
    {kSectionDefault, "SendReceiptsToReceipts", SettingKind::Int, 1, nullptr},
    {kSectionDefault, "NoClutter", SettingKind::Int, -1, nullptr},
    {kSectionDefault, "NoClutterReceived", SettingKind::Int, -1, nullptr},
    {kSectionDefault, "NoClutterNewNote", SettingKind::Int, -1, nullptr},
    {kSectionDefault, "Left", SettingKind::Int, 0, nullptr},
    {kSectionDefault, "Top", SettingKind::Int, 0, nullptr},
    {kSectionDefault, "Right", SettingKind::Int, 0, nullptr},
    {kSectionDefault, "Bottom", SettingKind::Int, 0, nullptr},
    {kSectionDefault, "ConfirmNoteDelete", SettingKind::Int, -1, nullptr},
    {kSectionDefault, "XHideDeleteNote", SettingKind::Int, -1, nullptr},
    {kSectionDefault, "DeleteOnSuccessfulSend", SettingKind::Int, -1, nullptr},
    {kSectionDefault, "LastChronivoDisplayTime", SettingKind::String, 0, ""},
    {kSectionDefault, "DisplayChronivo", SettingKind::Int, 1, nullptr},
    {kSectionDefault, "DisplayChronivoPosX", SettingKind::Int, 100, nullptr},
    {kSectionDefault, "DisplayChronivoPosY", SettingKind::Int, 100, nullptr},
    {kSectionDefault, "TimeSync", SettingKind::Int, 1, nullptr},
    {kSectionDefault, "ShowTimeZoneInfo", SettingKind::Int, 1, nullptr},
    {kSectionDefault, "Show24HourFormat", SettingKind::Int, 0, nullptr},
    {kSectionDefault, "ShowHolidays", SettingKind::Int, 1, nullptr},
    {kSectionWindowPos, "NoteBrowser-showCmd", SettingKind::Int, 0, nullptr},
    {kSectionWindowPos, "Reminder-showCmd", SettingKind::Int, 0, nullptr},
    {kSectionWindowPos, "MyNetwork-showCmd", SettingKind::Int, 0, nullptr},
    {kSectionWindowPos, "MyNetwork-Left", SettingKind::Int, 0, nullptr},
    {kSectionWindowPos, "MyNetwork-Top", SettingKind::Int, 0, nullptr},
    {kSectionWindowPos, "MyNetwork-Width", SettingKind::Int, 0, nullptr},
    {kSectionWindowPos, "MyNetwork-Height", SettingKind::Int, 0, nullptr},
    {kSectionCmdLineParam, "SplashScreen", SettingKind::String, 0, ""},
};

int readInt(Profile& profile, const char* name) {
  const SettingDefinition* d = findSettingDefinition(kSectionDefault, name);
  return profile.GetProfileInt(kSectionDefault, name, d != nullptr ? d->intDefault : 0);
}

void writeInt(const char* name, int value) {
  if (Profile* profile = applicationProfile()) profile->WriteProfileInt(kSectionDefault, name, value);
}

}  // namespace

std::span<const SettingDefinition> settingDefinitions() { return kDefinitions; }

const SettingDefinition* findSettingDefinition(std::string_view section, std::string_view name) {
  for (const auto& d : kDefinitions) {
    if (section.size() == std::string_view(d.section).size() &&
        strncasecmp(section.data(), d.section, section.size()) == 0 &&
        name.size() == std::string_view(d.name).size() && strncasecmp(name.data(), d.name, name.size()) == 0) {
      return &d;
    }
  }
  return nullptr;
}

int readSettingInt(std::string_view section, std::string_view name) {
  const SettingDefinition* d = findSettingDefinition(section, name);
  const int fallback = d != nullptr ? d->intDefault : 0;
  Profile* profile = applicationProfile();
  return profile != nullptr ? profile->GetProfileInt(section, name, fallback) : fallback;
}

std::string readSettingString(std::string_view section, std::string_view name) {
  const SettingDefinition* d = findSettingDefinition(section, name);
  const char* fallback = d != nullptr && d->textDefault != nullptr ? d->textDefault : "";
  Profile* profile = applicationProfile();
  return profile != nullptr ? profile->GetProfileString(section, name, fallback) : std::string(fallback);
}

void SetNoClutterSettings(bool noClutter, bool received, bool newNote, int left, int top, int right, int bottom) {
  Profile* profile = applicationProfile();
  if (profile == nullptr) return;
  profile->WriteProfileInt(kSectionDefault, "NoClutter", noClutter ? 1 : 0);
  if (!noClutter) return;
  profile->WriteProfileInt(kSectionDefault, "NoClutterReceived", received ? 1 : 0);
  profile->WriteProfileInt(kSectionDefault, "NoClutterNewNote", newNote ? 1 : 0);
  if (left != 0 || top != 0 || right != 0 || bottom != 0) {
    profile->WriteProfileInt(kSectionDefault, "Left", left);
    profile->WriteProfileInt(kSectionDefault, "Top", top);
    profile->WriteProfileInt(kSectionDefault, "Right", right);
    profile->WriteProfileInt(kSectionDefault, "Bottom", bottom);
  }
}

void GetNoClutterSettings(bool* noClutter, bool* received, bool* newNote, NoClutterRect* rect) {
  Profile* profile = applicationProfile();
  if (profile == nullptr || noClutter == nullptr || rect == nullptr) return;
  const auto flag = [&](const char* name) {
    const int v = readInt(*profile, name);
    return v != -1 && v != 0;
  };
  *noClutter = flag("NoClutter");
  if (received != nullptr) *received = flag("NoClutterReceived");
  if (newNote != nullptr) *newNote = flag("NoClutterNewNote");
  rect->left = readInt(*profile, "Left");
  rect->top = readInt(*profile, "Top");
  rect->right = readInt(*profile, "Right");
  rect->bottom = readInt(*profile, "Bottom");
  if (*noClutter && rect->left == 0 && rect->top == 0 && rect->right == 0 && rect->bottom == 0) *noClutter = false;
}

void SetConfirmNoteDelete(bool confirm) { writeInt("ConfirmNoteDelete", confirm ? 1 : 0); }

bool GetConfirmNoteDelete() {
  Profile* profile = applicationProfile();
  return profile == nullptr || readInt(*profile, "ConfirmNoteDelete") != 0;
}

void SetCloseDeletesNote(int value) { writeInt("XHideDeleteNote", value); }

bool GetCloseDeletesNote() {
  Profile* profile = applicationProfile();
  return profile != nullptr && readInt(*profile, "XHideDeleteNote") == 1;
}

bool GetDeleteOnSuccessfulSend() {
  Profile* profile = applicationProfile();
  if (profile == nullptr) return false;
  const int v = readInt(*profile, "DeleteOnSuccessfulSend");
  return v != 0 && v != -1;
}

std::string chronivoDateText(std::time_t t) {
  std::tm local{};
  (void)platform::toLocalCalendar(t, local);
  char text[64];
  const std::size_t n = std::strftime(text, sizeof text, "%d %B %Y", &local);
  return std::string(text, n);
}

void SetLastChronivoDisplayDate(std::time_t t) {
  if (Profile* profile = applicationProfile()) {
    profile->WriteProfileString(kSectionDefault, "LastChronivoDisplayTime", chronivoDateText(t));
  }
}

int IsChronivoDueToday(std::time_t t) {
  Profile* profile = applicationProfile();
  if (profile == nullptr) return 0;
  const std::string last = profile->GetProfileString(kSectionDefault, "LastChronivoDisplayTime", "");
  const std::string today = chronivoDateText(t);
  if (last.empty()) return 1;
  return last.size() == today.size() && strcasecmp(last.c_str(), today.c_str()) == 0 ? 0 : 1;
}

void SetDisplayChronivo(bool display) { writeInt("DisplayChronivo", display ? 1 : 0); }

int GetDisplayChronivo() {
  Profile* profile = applicationProfile();
  return profile != nullptr ? readInt(*profile, "DisplayChronivo") : 0;
}

void SetChronivoWindowPos(int x, int y) {
  writeInt("DisplayChronivoPosX", x);
  writeInt("DisplayChronivoPosY", y);
}

void GetChronivoWindowPos(int* x, int* y) {
  Profile* profile = applicationProfile();
  if (profile == nullptr) return;
  if (x != nullptr) *x = readInt(*profile, "DisplayChronivoPosX");
  if (y != nullptr) *y = readInt(*profile, "DisplayChronivoPosY");
}

void SetNetworkWindowPlacement(const WindowPlacement& placement) {
  Profile* profile = applicationProfile();
  if (profile == nullptr) return;
  profile->WriteProfileInt(kSectionWindowPos, "MyNetwork-Left", placement.left);
  profile->WriteProfileInt(kSectionWindowPos, "MyNetwork-Top", placement.top);
  profile->WriteProfileInt(kSectionWindowPos, "MyNetwork-Width", placement.width);
  profile->WriteProfileInt(kSectionWindowPos, "MyNetwork-Height", placement.height);
  profile->WriteProfileInt(kSectionWindowPos, "MyNetwork-showCmd", placement.showCommand);
}

WindowPlacement GetNetworkWindowPlacement() {
  WindowPlacement placement;
  placement.left = readSettingInt(kSectionWindowPos, "MyNetwork-Left");
  placement.top = readSettingInt(kSectionWindowPos, "MyNetwork-Top");
  placement.width = readSettingInt(kSectionWindowPos, "MyNetwork-Width");
  placement.height = readSettingInt(kSectionWindowPos, "MyNetwork-Height");
  placement.showCommand = readSettingInt(kSectionWindowPos, "MyNetwork-showCmd");
  if (placement.width <= 0 || placement.height <= 0) placement = {};
  return placement;
}

void SetTimeSyncSettings(bool timeSync, bool showTimeZoneInfo, bool show24Hour, bool showHolidays) {
  writeInt("TimeSync", timeSync ? 1 : 0);
  writeInt("ShowTimeZoneInfo", showTimeZoneInfo ? 1 : 0);
  writeInt("Show24HourFormat", show24Hour ? 1 : 0);
  writeInt("ShowHolidays", showHolidays ? 1 : 0);
}

void GetTimeSyncSettings(bool* timeSync, bool* showTimeZoneInfo, bool* show24Hour, bool* showHolidays) {
  Profile* profile = applicationProfile();
  if (profile == nullptr) return;
  if (timeSync != nullptr) *timeSync = readInt(*profile, "TimeSync") != 0;
  if (showTimeZoneInfo != nullptr) *showTimeZoneInfo = readInt(*profile, "ShowTimeZoneInfo") != 0;
  if (show24Hour != nullptr) *show24Hour = readInt(*profile, "Show24HourFormat") != 0;
  if (showHolidays != nullptr) *showHolidays = readInt(*profile, "ShowHolidays") != 0;
}

}  // namespace quorix::client

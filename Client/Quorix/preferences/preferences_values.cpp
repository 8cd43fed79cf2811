#include "Client/Quorix/preferences/preferences_values.h"

#include "Client/Quorix/settings/client_profile.h"
#include "Client/Quorix/worldclock/world_clock.h"
#include "Client/Quorix/worldclock/world_clock_tables.h"

namespace quorix::client {
namespace {

std::uint32_t readColour(const char* name) {
  return static_cast<std::uint32_t>(readSettingInt(kSectionDefault, name));
}

}  // namespace

PostPageValues LoadPostPage() {
  PostPageValues v;
  v.frameColor = readColour("FrameColor");
  v.clientColor = readColour("ClientColor");
  v.titleTextColor = readColour("TitleTextColor");
  v.stayOnTop = readSettingInt(kSectionDefault, "StayOnTop") != 0;
  v.showDate = readSettingInt(kSectionDefault, "ShowDate") != 0;
  v.title = readSettingString(kSectionDefault, "Title");
  return v;
}

void SavePostPage(const PostPageValues& v) {
  Profile* profile = applicationProfile();
  if (profile == nullptr) return;
  profile->WriteProfileInt(kSectionDefault, "FrameColor", static_cast<int>(v.frameColor));
  profile->WriteProfileInt(kSectionDefault, "ClientColor", static_cast<int>(v.clientColor));
  profile->WriteProfileInt(kSectionDefault, "TitleTextColor", static_cast<int>(v.titleTextColor));
  profile->WriteProfileInt(kSectionDefault, "StayOnTop", v.stayOnTop ? 1 : 0);
  profile->WriteProfileInt(kSectionDefault, "ShowDate", v.showDate ? 1 : 0);
  profile->WriteProfileString(kSectionDefault, "Title", v.title);
}

OptionsPageValues LoadOptionsPage() {
  OptionsPageValues v;
  NoClutterRect stored;
  GetNoClutterSettings(&v.noClutter, &v.applyToReceived, &v.applyToNewNotes, &stored);
  v.confirmDelete = GetConfirmNoteDelete();
  v.closeAction = GetCloseDeletesNote() ? 1 : 0;
  return v;
}

void SaveOptionsPage(const OptionsPageValues& v) {
  SetNoClutterSettings(v.noClutter, v.applyToReceived, v.applyToNewNotes, v.rect.left, v.rect.top, v.rect.right,
                       v.rect.bottom);
  SetConfirmNoteDelete(v.confirmDelete);
  SetCloseDeletesNote(v.closeAction);
}

bool OptionsDependentsEnabled(const OptionsPageValues& v) { return v.noClutter; }

void OptionsAfterApplyClicked(OptionsPageValues& v) {
  if (v.noClutter) v.noClutter = v.applyToReceived || v.applyToNewNotes;
}

bool LoadChronivoPage() { return GetDisplayChronivo() != 0; }

void SaveChronivoPage(bool display) { SetDisplayChronivo(display); }

TimeSyncPageValues LoadTimeSyncPage() {
  TimeSyncPageValues v;
  GetTimeSyncSettings(&v.timeSync, &v.showTimeZoneInfo, &v.show24Hour, &v.showHolidays);
  v.cityChecked.assign(timeZoneTable().size(), false);
  for (int row : ChosenCityRows(applicationProfile())) v.cityChecked[static_cast<std::size_t>(row)] = true;
  return v;
}

void SaveTimeSyncPage(const TimeSyncPageValues& v, bool haveCityList) {
  Profile* profile = applicationProfile();
  if (haveCityList && profile != nullptr) {
    std::vector<std::string> names;
    const auto table = timeZoneTable();
    for (std::size_t i = 0; i < table.size() && i < v.cityChecked.size(); ++i) {
      if (v.cityChecked[i]) names.emplace_back(table[i].city);
    }
    profile->ReplaceKeyValues(kKeyTimeZones, names);
  }
  SetTimeSyncSettings(v.timeSync, v.showTimeZoneInfo, v.show24Hour, v.showHolidays);
}

}  // namespace quorix::client

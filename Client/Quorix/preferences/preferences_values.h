// The values behind the four pages of the Preferences sheet, read from the
// profile when a page opens and written when the sheet's OK is pressed.
// A page that was never opened writes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Client/Quorix/settings/client_settings.h"

namespace quorix::client {

// "New Note": the look and title of new notes.
struct PostPageValues {
  std::uint32_t frameColor = 0;
  std::uint32_t clientColor = 0;
  std::uint32_t titleTextColor = 0;
  bool stayOnTop = false;
  bool showDate = false;
  std::string title;
};
PostPageValues LoadPostPage();
void SavePostPage(const PostPageValues& values);

// "Options": where notes appear, deletion confirmation, the close button.
struct OptionsPageValues {
  bool noClutter = false;
  bool applyToReceived = false;
  bool applyToNewNotes = false;
  NoClutterRect rect;  // set only by a sample note; all 0 keeps the stored one
  bool confirmDelete = true;
  int closeAction = 0;  // 0 hides the note, 1 deletes it
};
OptionsPageValues LoadOptionsPage();
void SaveOptionsPage(const OptionsPageValues& values);
// The Resize button and the two apply boxes are enabled exactly while
// "Don't clutter my desktop" is checked.
bool OptionsDependentsEnabled(const OptionsPageValues& values);
// After an apply box was clicked: "Don't clutter my desktop" stays checked
// only while at least one apply box is.
void OptionsAfterApplyClicked(OptionsPageValues& values);

// "Chronivo": whether the item of history of the day is shown.
bool LoadChronivoPage();
void SaveChronivoPage(bool display);

// "Time Sync": the server's time broadcasts and the world-clock cities.
struct TimeSyncPageValues {
  bool timeSync = true;
  bool showTimeZoneInfo = true;
  bool show24Hour = false;
  bool showHolidays = true;
  std::vector<bool> cityChecked;  // one per row of the city table
};
TimeSyncPageValues LoadTimeSyncPage();
// Writes the four switches; the cities only when the page had its city list
// (haveCityList): the TimeZones key then holds exactly the checked cities,
// in one write. Without a list the chosen cities stay as they were.
void SaveTimeSyncPage(const TimeSyncPageValues& values, bool haveCityList);

}  // namespace quorix::client

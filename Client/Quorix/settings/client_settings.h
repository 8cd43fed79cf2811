// Every user setting of the client with its default, and the accessors
// through which most of them are read and written. Each accessor works on the
// application's profile and does nothing (a getter leaves its outputs as they
// are) when there is none.
#pragma once

#include <ctime>
#include <span>
#include <string>
#include <string_view>

namespace quorix::client {

inline constexpr const char* kSectionDefault = "Default";
inline constexpr const char* kSectionWindowPos = "WindowPos";
inline constexpr const char* kSectionCmdLineParam = "CmdLineParam";
inline constexpr const char* kKeyTimeZones = "TimeZones";
// The machine-wide value that names the tracking program Pendrake.
inline constexpr const char* kTrackerKey = "Vantorel\\Path";
inline constexpr const char* kTrackerValue = "vtdft";

enum class SettingKind { Int, String };

struct SettingDefinition {
  const char* section;
  const char* name;
  SettingKind kind;
  int intDefault;           // for Int; -1 where the accessor tells off/on itself
  const char* textDefault;  // for String
};

// The one list of the client's profile values.
std::span<const SettingDefinition> settingDefinitions();
const SettingDefinition* findSettingDefinition(std::string_view section, std::string_view name);

// A value read with its listed default; the default when there is no profile.
int readSettingInt(std::string_view section, std::string_view name);
std::string readSettingString(std::string_view section, std::string_view name);

struct NoClutterRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

void SetNoClutterSettings(bool noClutter, bool received, bool newNote, int left, int top, int right, int bottom);
void GetNoClutterSettings(bool* noClutter, bool* received, bool* newNote, NoClutterRect* rect);
void SetConfirmNoteDelete(bool confirm);
bool GetConfirmNoteDelete();
void SetCloseDeletesNote(int value);
bool GetCloseDeletesNote();
bool GetDeleteOnSuccessfulSend();
// The date as "%d %B %Y" in local time, the form LastChronivoDisplayTime keeps.
std::string chronivoDateText(std::time_t t);
void SetLastChronivoDisplayDate(std::time_t t);
int IsChronivoDueToday(std::time_t t);
void SetDisplayChronivo(bool display);
int GetDisplayChronivo();
void SetChronivoWindowPos(int x, int y);
void GetChronivoWindowPos(int* x, int* y);
// Where the network window ("My Network") was when it was last hidden: its
// normal rectangle and whether it was maximised (show command 3, else 1).
// A width of 0 when none was kept.
struct WindowPlacement {
  int left = 0, top = 0, width = 0, height = 0;
  int showCommand = 0;
};
void SetNetworkWindowPlacement(const WindowPlacement& placement);
WindowPlacement GetNetworkWindowPlacement();
void SetTimeSyncSettings(bool timeSync, bool showTimeZoneInfo, bool show24Hour, bool showHolidays);
void GetTimeSyncSettings(bool* timeSync, bool* showTimeZoneInfo, bool* show24Hour, bool* showHolidays);

}  // namespace quorix::client

// Command ids of the main frame: tray menu, menu bar, toolbar and posted
// commands.
#pragma once

namespace quorix::client {

enum CommandId : int {
  ID_SYSTEM_INFO = 32771,
  ID_HIDE_WINDOW = 32772,
  ID_ABOUT = 32773,
  ID_NEW_NOTE = 32774,
  ID_RELOAD_NOTES = 32775,
  ID_HIDE_ALL_NOTES = 32776,
  ID_QUIT = 32777,
  ID_QUERY = 32778,
  ID_MESSAGE = 32779,
  ID_UPDATE_DATABASE = 32780,
  ID_MY_NETWORK = 32782,
  ID_SYSTEM_INFORMATION = 32784,
  ID_REMOTE_INSTALL = 32789,
  ID_SETTINGS = 32792,
  ID_BACKUP = 32793,
  ID_EXIT_TO_TRAY = 32794,
  ID_TRACKER = 32795,
  ID_EMPTY_32798 = 32798,
  ID_QUERY_DATABASE = 32802,
  ID_CLEAR_QUERY = 32803,
  ID_LICENCE = 32814,
  ID_REFRESH = 32817,
  ID_CHRONIVO = 32826,
  ID_EXPORT = 32828,
  ID_REMINDERS = 32829,
  ID_SHOW_NOTES = 32830,
  ID_APP_ABOUT = 57664,
  ID_VIEW_TOOLBAR = 59392,
  ID_VIEW_STATUS_BAR = 59393,
};

// The commands a double click on the tray icon may run; any other stored
// value means New Note.
inline constexpr int kDoubleClickCommands[] = {ID_NEW_NOTE, ID_HIDE_ALL_NOTES, ID_SYSTEM_INFO,
                                               ID_QUERY, ID_ABOUT, ID_MY_NETWORK};

constexpr int doubleClickCommand(int stored) {
  for (int id : kDoubleClickCommands) {
    if (id == stored) return id;
  }
  return ID_NEW_NOTE;
}

}  // namespace quorix::client

// Numbers of the client's private window messages. In the Qt program each
// travels as a custom QEvent whose type is this number (all lie in Qt's user
// range, above QEvent::User). Some messages share a number (0x401, and the
// licence view's own 0x464 to 0x467); they reach different receivers and the
// receiving code tells them apart by name, never by number alone (see
// PrivateMessage).
#pragma once

#include <cstdint>

namespace quorix::client {

enum class PrivateMessage : std::uint16_t {
  UM_TRAYNOTIFY,
  UM_REFRESH_VIEW,
  UM_CHRONIVO_COMMAND,
  UM_CHRONIVO_READY,
  UM_SHOW_NOTE,
  UM_DELIVERY_REPORT,
  UM_PC_LIST_DONE,
  UM_PC_INFO_DONE,
  UM_QUERIES_CHANGED,
  UM_REMOTE_INSTALL,
  UM_IGNORED_6BC,
  UM_QUIT_REQUEST,
  UM_EXPORT_VIEW,
  UM_REMINDERS_WINDOW_CLOSED,
  UM_REMINDER_DUE,
  UM_ALARM_DISMISSED,
  UM_BROWSER_CLOSED,
  // The export options dialog's own: the export has ended.
  UM_EXPORT_DONE,
  // The licence view's own messages, to the licence view only.
  UM_LICENCES_READY,
  UM_SHOW_INSTALLED_PCS,
  UM_MODIFY_LICENCES,
  UM_LICENCE_MENU,
};

struct PrivateMessageInfo {
  PrivateMessage name;
  const char* text;
  int number;
};

inline constexpr PrivateMessageInfo kPrivateMessages[] = {
    {PrivateMessage::UM_TRAYNOTIFY, "UM_TRAYNOTIFY", 0x401},
    {PrivateMessage::UM_REFRESH_VIEW, "UM_REFRESH_VIEW", 0x401},
    {PrivateMessage::UM_CHRONIVO_COMMAND, "UM_CHRONIVO_COMMAND", 0x402},
    {PrivateMessage::UM_CHRONIVO_READY, "UM_CHRONIVO_READY", 0x403},
    {PrivateMessage::UM_SHOW_NOTE, "UM_SHOW_NOTE", 0x464},
    {PrivateMessage::UM_DELIVERY_REPORT, "UM_DELIVERY_REPORT", 0x465},
    {PrivateMessage::UM_PC_LIST_DONE, "UM_PC_LIST_DONE", 0x4C8},
    {PrivateMessage::UM_PC_INFO_DONE, "UM_PC_INFO_DONE", 0x52C},
    {PrivateMessage::UM_QUERIES_CHANGED, "UM_QUERIES_CHANGED", 0x5F4},
    {PrivateMessage::UM_REMOTE_INSTALL, "UM_REMOTE_INSTALL", 0x658},
    {PrivateMessage::UM_IGNORED_6BC, "(no name)", 0x6BC},
    {PrivateMessage::UM_QUIT_REQUEST, "UM_QUIT_REQUEST", 0x7E8},
    {PrivateMessage::UM_EXPORT_VIEW, "UM_EXPORT_VIEW", 0x84E},
    {PrivateMessage::UM_REMINDERS_WINDOW_CLOSED, "UM_REMINDERS_WINDOW_CLOSED", 0x8B0},
    {PrivateMessage::UM_REMINDER_DUE, "UM_REMINDER_DUE", 0x8B1},
    {PrivateMessage::UM_ALARM_DISMISSED, "UM_ALARM_DISMISSED", 0x8B2},
    {PrivateMessage::UM_BROWSER_CLOSED, "UM_BROWSER_CLOSED", 0x8E2},
    {PrivateMessage::UM_EXPORT_DONE, "UM_EXPORT_DONE", 0xBD0},
    {PrivateMessage::UM_LICENCES_READY, "UM_LICENCES_READY", 0x464},
    {PrivateMessage::UM_SHOW_INSTALLED_PCS, "UM_SHOW_INSTALLED_PCS", 0x465},
    {PrivateMessage::UM_MODIFY_LICENCES, "UM_MODIFY_LICENCES", 0x466},
    {PrivateMessage::UM_LICENCE_MENU, "UM_LICENCE_MENU", 0x467},
};

constexpr int messageNumber(PrivateMessage name) {
  for (const auto& m : kPrivateMessages) {
    if (m.name == name) return m.number;
  }
  return 0;
}

// The mouse messages that the tray callback carries in its lParam.
inline constexpr int WM_MOUSEMOVE = 0x0200;
inline constexpr int WM_LBUTTONDOWN = 0x0201;
inline constexpr int WM_LBUTTONUP = 0x0202;
inline constexpr int WM_LBUTTONDBLCLK = 0x0203;
inline constexpr int WM_RBUTTONUP = 0x0205;

// The tray icon's id, the argument of every tray callback.
inline constexpr int kTrayIconId = 1025;

}  // namespace quorix::client

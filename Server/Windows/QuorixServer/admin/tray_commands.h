// The tray menu's commands that need no dialog of their own, and the texts
// the menu and the about box show. The tray window and the control socket
// both call these.
#pragma once

#include <vector>

#include "Server/Windows/QuorixServer/admin/admin_notice.h"

namespace quorix::server {

struct ServerContext;

// The tray menu, top to bottom: command ids and texts.
inline constexpr int kCommandPreferences = 40009;
inline constexpr int kCommandConfigureAlerts = 40007;
inline constexpr int kCommandConfigurePassword = 40006;
inline constexpr int kCommandUpdateDatabase = 40003;
inline constexpr int kCommandChangeDatabasePath = 40008;
inline constexpr int kCommandAbout = 40005;
inline constexpr int kCommandExit = 40004;

struct TrayMenuEntry {
  int command;
  const char* text;
};

inline constexpr TrayMenuEntry kTrayMenu[] = {
    {kCommandPreferences, "Preferences..."},
    {kCommandConfigureAlerts, "Configure Alerts..."},
    {kCommandConfigurePassword, "Configure Password..."},
    {kCommandUpdateDatabase, "Update Quorix Database"},
    {kCommandChangeDatabasePath, "Change Database Path"},
    {kCommandAbout, "About..."},
    {kCommandExit, "Exit"},
};

// "Update Quorix Database": polls every listed PC for its inventory and
// tells "Quorix Database updated". Before the server is ready the command
// is not offered; asked anyway, it refuses (false) and polls nothing.
bool UpdateQuorixDatabase(ServerContext& context, std::vector<AdminNotice>& notices);

// The question of "Exit": Yes and No, question icon, system modal.
AdminNotice exitQuestion();

// The about box.
inline constexpr const char* kAboutTitle = "About Quorix Server Version 3.5";
inline constexpr const char* kAboutLines[] = {
    "Orvane Software Ltd.",
    "14 Quayside Court, Harbour Road, Port Ellery PE4 2QX",
    "Telephone: +44 1632 960 418",
    "Fax: +44 1632 960 419",
    "E-mail: quorix-support@orvane.example",
};

}  // namespace quorix::server

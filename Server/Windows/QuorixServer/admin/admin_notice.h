// What an administrator's action has to say: the message boxes of the tray
// dialogs, as values. A dialog shows them (ShowMessageBox); the control
// socket sends their texts back to the command-line tool. The actions never
// show a box themselves, so both callers tell the same.
#pragma once

#include <string>
#include <vector>

#include "Platform/desktop/message_box.h"

namespace quorix::server {

struct ServerContext;

struct AdminNotice {
  std::string text;
  std::string caption;
  platform::MessageBoxStyle style;
};

// "QuorixServer", information icon, system modal: a success.
AdminNotice informationNotice(std::string text);
// "QuorixServer", stop icon, system modal: a failure.
AdminNotice stopNotice(std::string text);
// A stop box with another caption and no owner (the folder operations'
// boxes, captioned "Quorix Server" or "QuorixServer").
AdminNotice folderNotice(std::string text, std::string caption);

// Shows each notice through the context's message boxes, in order.
void showNotices(ServerContext& context, const std::vector<AdminNotice>& notices);

}  // namespace quorix::server

// The tray menu: built afresh at every right click from one table.
#pragma once

#include <memory>

#include "Client/Quorix/widgets/owner_menu.h"

namespace quorix::client {

struct TrayMenuEntry {
  int commandId;   // 0 for the side bar and the separator
  const char* text;
  int bitmapId;    // 0: no picture
  int pictureWidth;
  int pictureHeight;
};

// The entries below the side bar, top to bottom; a null text is the separator.
const TrayMenuEntry* trayMenuEntries(std::size_t& count);

std::unique_ptr<widgets::COwnerMenu> buildTrayMenu();

}  // namespace quorix::client

// The tray menu: built afresh at every right click from one table.
#pragma once

#include <memory>

#include "Client/Quorix/widgets/owner_menu.h"

namespace quorix::client {

std::unique_ptr<widgets::COwnerMenu> buildTrayMenu();

}  // namespace quorix::client

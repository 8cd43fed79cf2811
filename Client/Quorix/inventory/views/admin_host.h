// What the administrator views reach through the application's main window:
// its PC list, its PC information, its query engine, and the window to which
// their notices and commands are posted. The main frame sets itself as the
// host; without a host the views do nothing that needs one.
#pragma once

#include <QObject>

#include "Client/Quorix/inventory/network_pc_list.h"
#include "Client/Quorix/inventory/pc_system_info.h"
#include "Client/Quorix/inventory/query_engine.h"

namespace quorix::client::views {

class AdminHost {
 public:
  virtual ~AdminHost() = default;
  virtual CNetworkPcList& pcList() = 0;
  virtual CPcSystemInfo& pcInfo() = 0;
  virtual CQueryManager& queryManager() = 0;
  // The main window: where UM_PC_INFO_DONE and posted commands go.
  virtual QObject* mainWindow() = 0;
  // Where the views' own requests go (the exports fetch PCs themselves).
  virtual ServerTarget serverTarget() = 0;
};

void setAdminHost(AdminHost* host);
AdminHost* adminHost();

// Posts WM_COMMAND id to the main window, when there is one.
void postToMainWindow(int commandId);

// The host's server target; the one discovery found without a host.
ServerTarget hostServerTarget();

}  // namespace quorix::client::views

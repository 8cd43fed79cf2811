#include "Client/Quorix/inventory/views/admin_host.h"

#include <QCoreApplication>
#include <atomic>

#include "Client/Quorix/widgets/frame_events.h"

namespace quorix::client::views {
namespace {

std::atomic<AdminHost*> gHost{nullptr};

}  // namespace

void setAdminHost(AdminHost* host) { gHost.store(host); }
AdminHost* adminHost() { return gHost.load(); }

void postToMainWindow(int commandId) {
  if (AdminHost* host = adminHost(); host != nullptr && host->mainWindow() != nullptr) {
    QCoreApplication::postEvent(host->mainWindow(), new CommandEvent(commandId));
  }
}

ServerTarget hostServerTarget() {
  AdminHost* host = adminHost();
  return host != nullptr ? host->serverTarget() : CurrentServerTarget();
}

}  // namespace quorix::client::views

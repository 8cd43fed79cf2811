// The main frame's remote install: the Remote execute dialog, and the orders
// handed over from the message socket. Both wait for the network apart from
// the window thread.
#include "Client/Quorix/app/main_frame.h"

#include <QCoreApplication>

#include "Client/Quorix/remoteinstall/remote_execute_flow.h"
#include "Client/Quorix/widgets/frame_events.h"

namespace quorix::client {

void CMainFrame::remoteInstall(std::vector<std::uint8_t> payload) {
  const auto length = static_cast<std::intptr_t>(payload.size());
  QCoreApplication::postEvent(this, new PrivateMessageEvent(PrivateMessage::UM_REMOTE_INSTALL, 0, length,
                                                            std::move(payload)));
}

void CMainFrame::onRemoteInstall() { RunRemoteExecute(this, remoteInstaller_->environment()); }

void CMainFrame::onRemoteInstallOrder(std::vector<std::uint8_t> order) {
  remoteInstallOrders_.Add(std::move(order), remoteInstaller_->environment());
}

}  // namespace quorix::client

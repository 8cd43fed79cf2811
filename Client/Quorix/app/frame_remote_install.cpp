// The main frame's remote install: the Remote execute dialog, and the orders
// handed over from the message socket.
#include "Client/Quorix/app/main_frame.h"

#include <QCoreApplication>

#include "Client/Quorix/remoteinstall/remote_execute_dlg.h"
#include "Client/Quorix/settings/message_boxes.h"
#include "Client/Quorix/widgets/frame_events.h"

namespace quorix::client {

void CMainFrame::remoteInstall(std::vector<std::uint8_t> payload) {
  const auto length = static_cast<std::intptr_t>(payload.size());
  QCoreApplication::postEvent(this, new PrivateMessageEvent(PrivateMessage::UM_REMOTE_INSTALL, 0, length,
                                                            std::move(payload)));
}

void CMainFrame::onRemoteInstall() {
  CRemoteExecuteDlg dialog(this);
  if (dialog.exec() != QDialog::Accepted) return;
  const RemoteExecuteOrder& order = dialog.order();
  if (remoteInstaller_->SendRequest(order.filesToCopy, order.filesToExecute, order.name, order.pcNames) == 0) {
    showMessage("Unable to do remote install.", MessageBoxButtons::Ok, MessageBoxIcon::Information);
  }
}

}  // namespace quorix::client

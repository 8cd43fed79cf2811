#include "Client/Quorix/remoteinstall/remote_execute_flow.h"

#include <memory>
#include <optional>

#include "Client/Quorix/link/background_request.h"
#include "Client/Quorix/remoteinstall/remote_execute_dlg.h"
#include "Client/Quorix/settings/message_boxes.h"
#include "Platform/network/wake_signal.h"

namespace quorix::client {

bool RunRemoteExecute(QWidget* parent, const RemoteInstallEnvironment& environment) {
  CRemoteExecuteDlg dialog(parent);
  // Made after the dialog, so gone before it: its worker's notice, which
  // reaches the dialog, is dropped first.
  BackgroundRequest<int> request;
  // Shared with the worker, which may outlive this call.
  const auto withdrawn = std::make_shared<platform::WakeSignal>();
  std::optional<int> sent;
  dialog.setSend([&](const RemoteExecuteOrder& order) {
    const StartResult started = request.start(
        [environment, order, withdrawn] {
          CRemoteInstaller installer(environment);
          return installer.SendRequest(order.filesToCopy, order.filesToExecute, order.name, order.pcNames,
                                       withdrawn.get());
        },
        [&dialog, &request, &sent](const int&) {
          QMetaObject::invokeMethod(
              &dialog,
              [&dialog, &request, &sent] {
                sent = request.collect();
                if (sent) dialog.sendEnded(*sent == 1);
              },
              Qt::QueuedConnection);
        });
    if (started != StartResult::Started) {
      sent = 0;
      dialog.sendEnded(false);
    }
  });
  dialog.exec();
  if (!sent) {
    // Cancelled, also while the request waited: what has not gone does not go.
    withdrawn->raise();
    request.abandon();
    return false;
  }
  if (*sent == 1) return true;
  showMessage("Unable to do remote install.", MessageBoxButtons::Ok, MessageBoxIcon::Information);
  return false;
}

}  // namespace quorix::client

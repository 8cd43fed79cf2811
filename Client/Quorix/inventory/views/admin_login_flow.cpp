#include "Client/Quorix/inventory/views/admin_login_flow.h"

#include <optional>
#include <string>

#include "Client/Quorix/inventory/admin_login.h"
#include "Client/Quorix/inventory/views/login_dlg.h"
#include "Client/Quorix/settings/message_boxes.h"

namespace quorix::client::views {

bool LogInAsAdministrator(QWidget* parent, const std::function<ServerTarget()>& target) {
  CLoginDlg dialog(parent);
  // Made after the dialog, so gone before it: its worker's notice, which
  // reaches the dialog, is dropped first.
  CAdminLogin login(target);
  std::string hash;
  std::optional<LoginResult> result;
  dialog.setCheck([&](const std::string& password) {
    hash = password;
    if (CAdminLogin::HashPassword(hash) != 1) {
      // No hash, no request: the password never goes in the clear.
      result = LoginResult::BlockFailed;
      dialog.checkEnded(false);
      return;
    }
    const bool started = login.Start(AdminUserName(), hash, [&dialog, &login, &result] {
      QMetaObject::invokeMethod(
          &dialog,
          [&dialog, &login, &result] {
            result = login.OnLoginDone();
            if (result) dialog.checkEnded(*result == LoginResult::Accepted);
          },
          Qt::QueuedConnection);
    });
    if (!started) {
      result = LoginResult::NotResponding;
      dialog.checkEnded(false);
    }
  });
  dialog.exec();
  if (!result) {
    // Cancelled, also while the server was being asked: its answer is not awaited.
    login.Abandon();
    return false;
  }
  if (*result == LoginResult::Accepted) {
    SetAdminPasswordHash(hash);
    return true;
  }
  SetAdminPasswordHash("");
  const RequestMessage message = loginMessage(*result);
  if (message.any()) showMessage(message.text, MessageBoxButtons::Ok, message.icon);
  return false;
}

}  // namespace quorix::client::views

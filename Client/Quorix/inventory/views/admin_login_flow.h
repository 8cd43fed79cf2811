// The administrator login as a person meets it: the "Login" dialog, the
// typed password's hash checked by the server apart from the window (the
// dialog shows that it waits, and the program goes on answering), and the
// login kept for the server connection.
#pragma once

#include <QWidget>
#include <functional>

#include "Client/Quorix/inventory/server_target.h"

namespace quorix::client::views {

// True when the server accepted the password: the login is kept. False when
// it refused it or could not be asked (the box says why, and the login is
// emptied), or when the dialog was cancelled (nothing changes).
bool LogInAsAdministrator(QWidget* parent, const std::function<ServerTarget()>& target);

}  // namespace quorix::client::views

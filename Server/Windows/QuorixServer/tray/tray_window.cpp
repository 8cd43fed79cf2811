#include "Server/Windows/QuorixServer/tray/tray_window.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QMenu>
#include <QMetaObject>
#include <QSystemTrayIcon>
#include <QTimer>

#include "Server/Windows/QuorixServer/admin/admin_notice.h"
#include "Server/Windows/QuorixServer/admin/tray_commands.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/fatal_exit.h"
#include "Server/Windows/QuorixServer/core/message_boxes.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/tray/about_dialog.h"
#include "Server/Windows/QuorixServer/tray/alert_dialog.h"
#include "Server/Windows/QuorixServer/tray/database_path_dialog.h"
#include "Server/Windows/QuorixServer/tray/password_dialog.h"
#include "Server/Windows/QuorixServer/tray/preferences_dialog.h"
#include "Server/Windows/QuorixServer/tray/tray_message_boxes.h"
#include "Server/Windows/QuorixServer/tray/tray_pictures.h"
#include "Server/Windows/QuorixServer/tray/tray_tip.h"

namespace quorix::server::tray {

namespace {

constexpr std::size_t kMaxTipLength = 63;

void bringToFront(QDialog* dialog) {
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
}

}  // namespace

ServerTrayWindow::ServerTrayWindow(ServerContext& context, TrayHooks hooks, TrayMessageBoxes* boxes)
    : context_(context),
      hooks_(std::move(hooks)),
      boxes_(boxes),
      tray_(new QSystemTrayIcon(this)),
      tipWindow_(new TrayTip(this)) {
  setWindowTitle("QuorixServer");
  if (!hooks_.quit) hooks_.quit = [] { QCoreApplication::quit(); };
  if (!hooks_.makeDialog) hooks_.makeDialog = [this](int command) { return makeOwnDialog(command); };
  // Queued: the icon tells of a click from inside its own mouse handler, so
  // the menu, its dialogs and boxes, and the Exit that takes the icon away
  // all run once that handler has returned. Run inside it, the Exit would
  // destroy the icon's window while the toolkit still delivers the click
  // to it.
  connect(
      tray_, &QSystemTrayIcon::activated, this,
      [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) leftClick();
        if (reason == QSystemTrayIcon::Context) rightClick();
      },
      Qt::QueuedConnection);
}

ServerTrayWindow::~ServerTrayWindow() {
  for (auto& [command, dialog] : dialogs_) delete dialog.data();
}

bool ServerTrayWindow::AddTrayIcon(int icon, std::string_view tip) { return ModifyIcon(icon, tip); }

bool ServerTrayWindow::ModifyIcon(int icon, std::string_view tip) {
  const std::string shown(tip.substr(0, kMaxTipLength));
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    icon_ = icon;
    tip_ = shown;
  }
  const QString text = QString::fromStdString(shown);
  QMetaObject::invokeMethod(this, [this, icon, text] { showIcon(icon, text); }, Qt::AutoConnection);
  return true;
}

void ServerTrayWindow::showIcon(int icon, const QString& tip) {
  tray_->setIcon(trayIconPicture(icon));
  tray_->setToolTip(tip);
  tray_->show();
}

void ServerTrayWindow::DeleteTrayIcon() {
  QMetaObject::invokeMethod(this, [this] { tray_->hide(); }, Qt::AutoConnection);
}

std::string ServerTrayWindow::tip() const {
  std::lock_guard<std::mutex> lock(stateMutex_);
  return tip_;
}

int ServerTrayWindow::icon() const {
  std::lock_guard<std::mutex> lock(stateMutex_);
  return icon_;
}

void ServerTrayWindow::SetupTimer(const TimerPeriods& periods) {
  QMetaObject::invokeMethod(
      this,
      [this, periods] {
        const std::pair<int, std::chrono::milliseconds> table[] = {{kServTimer, periods.serverUp},
                                                                   {kMgrTimer, periods.manager},
                                                                   {kExecTimer, periods.exec},
                                                                   {kSystemTimeTimer, periods.systemTime}};
        for (const auto& [id, period] : table) {
          QTimer*& timer = timers_[id];
          if (timer == nullptr) {
            timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, [this, id = id] { TimerHandle(context_, id); });
          }
          timer->setInterval(period);
          timer->start();
        }
      },
      Qt::AutoConnection);
}

int ServerTrayWindow::timerInterval(int id) const {
  const auto found = timers_.find(id);
  return found != timers_.end() && found->second->isActive() ? found->second->interval() : 0;
}

bool ServerTrayWindow::busy() const {
  for (const auto& [command, dialog] : dialogs_) {
    if (dialog) return true;
  }
  return boxes_ != nullptr && boxes_->openBoxes() > 0;
}

QDialog* ServerTrayWindow::openDialog(int command) const {
  const auto found = dialogs_.find(command);
  return found != dialogs_.end() ? found->second.data() : nullptr;
}

void ServerTrayWindow::leftClick() {
  for (int command : {kCommandConfigurePassword, kCommandAbout, kCommandConfigureAlerts}) {
    if (QDialog* dialog = openDialog(command)) {
      bringToFront(dialog);
      return;
    }
  }
  // Trays that never tell of the pointer resting on the icon show no tip
  // by themselves: a click shows it.
  tipWindow_->showAt(QCursor::pos(), QString::fromStdString(tip()));
}

std::unique_ptr<QMenu> ServerTrayWindow::buildMenu() const {
  auto menu = std::make_unique<QMenu>();
  for (const TrayMenuEntry& entry : kTrayMenu) {
    QAction* action = menu->addAction(entry.text);
    action->setData(entry.command);
    if (entry.command == kCommandUpdateDatabase) action->setEnabled(context_.state.ready());
  }
  return menu;
}

bool ServerTrayWindow::rightClick() {
  if (busy()) {
    for (int command : {kCommandConfigurePassword, kCommandAbout}) {
      if (QDialog* dialog = openDialog(command)) {
        bringToFront(dialog);
        break;
      }
    }
    return false;
  }
  tipWindow_->hide();
  std::unique_ptr<QMenu> menu = buildMenu();
  activateWindow();
  const QPoint cursor = QCursor::pos();
  const QSize size = menu->sizeHint();
  QAction* chosen = menu->exec(cursor - QPoint(size.width(), size.height()));
  if (chosen != nullptr) runCommand(chosen->data().toInt());
  return true;
}

void ServerTrayWindow::runCommand(int command) {
  switch (command) {
    case kCommandUpdateDatabase: {
      std::vector<AdminNotice> notices;
      (void)UpdateQuorixDatabase(context_, notices);
      showNotices(context_, notices);
      return;
    }
    case kCommandExit: exitAfterQuestion(); return;
    case kCommandPreferences:
    case kCommandConfigureAlerts:
    case kCommandConfigurePassword:
    case kCommandChangeDatabasePath:
    case kCommandAbout: openDialogOf(command); return;
    default: return;
  }
}

void ServerTrayWindow::openDialogOf(int command) {
  if (QDialog* open = openDialog(command)) {
    bringToFront(open);
    return;
  }
  QDialog* dialog = hooks_.makeDialog(command);
  if (dialog == nullptr) {
    // Nothing is up: the tray stays usable, the about box included.
    WriteErrorLog(context_, quotedFunction("WndProc"), "DialogBox() failed", std::to_string(command), 0);
    dialogs_.erase(command);
    return;
  }
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::ApplicationModal);
  dialogs_[command] = dialog;
  connect(dialog, &QDialog::finished, this, [this, command] { dialogs_.erase(command); });
  bringToFront(dialog);
}

QDialog* ServerTrayWindow::makeOwnDialog(int command) {
  switch (command) {
    case kCommandPreferences: return new PreferencesDialog(context_);
    case kCommandConfigureAlerts: return new AlertDialog(context_);
    case kCommandConfigurePassword: return new PasswordDialog(context_);
    case kCommandChangeDatabasePath: return new DatabasePathDialog(context_);
    case kCommandAbout: return new AboutDialog;
    default: return nullptr;
  }
}

void ServerTrayWindow::exitAfterQuestion() {
  const AdminNotice question = exitQuestion();
  if (ShowMessageBox(context_, question.text, question.caption, question.style) != platform::MessageBoxAnswer::Yes) {
    return;
  }
  exitWithoutQuestion();
}

void ServerTrayWindow::exitWithoutQuestion() {
  if (exiting_) return;
  exiting_ = true;
  if (hooks_.runExitSequence) hooks_.runExitSequence();
  tray_->hide();
  tipWindow_->hide();
  hooks_.quit();
}

void ServerTrayWindow::postServerExit() {
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (exiting_) return;
        exiting_ = true;
        tray_->hide();
        tipWindow_->hide();
        releaseInstanceLock(context_);
        // The box that tells why the start cannot go on stays until it is answered.
        if (boxes_ != nullptr) {
          boxes_->whenNoBoxesAreUp([this] { hooks_.quit(); });
        } else {
          hooks_.quit();
        }
      },
      Qt::QueuedConnection);
}

}  // namespace quorix::server::tray

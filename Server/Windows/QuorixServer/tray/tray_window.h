// The server's hidden tray window: the tray icon with its tip, the tray
// menu and its commands, the four timers, and the rule that one tray dialog
// (or box) at a time is up. Everything here runs on the window's thread; the
// icon changes and the timers' start may be asked for from any thread and
// are carried over to it.
//
// States: the icon shows "QuorixServer: Starting Up", then "QuorixServer:
// Discovering Network..." (icon 106), then "QuorixServer: Ready" (icon 101),
// as the start-up sets them. While a dialog or a box is up the tray is busy:
// a right click shows no menu but brings the password dialog, else the
// about box, to the front.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "Server/Windows/QuorixServer/core/server_timers.h"
#include "Server/Windows/QuorixServer/core/tray_icon.h"

class QDialog;
class QMenu;
class QSystemTrayIcon;
class QTimer;

namespace quorix::server {
struct ServerContext;
}

namespace quorix::server::tray {

class TrayMessageBoxes;
class TrayTip;

// What the program lends the window.
struct TrayHooks {
  // The Exit sequence of the core (server.log, the icon, the instance lock,
  // SERVERDOWN, the query library, every thread told to stop). It returns
  // at once: the waits for the threads come after the message loop, so the
  // tray never waits on a request.
  std::function<void()> runExitSequence;
  // Ends the message loop; QCoreApplication::quit unless replaced.
  std::function<void()> quit;
  // Builds the dialog of a menu command; null when it cannot be made.
  // The window's own dialogs unless replaced.
  std::function<QDialog*(int command)> makeDialog;
};

class ServerTrayWindow final : public QWidget, public TrayIcon, public TimerHost {
 public:
  ServerTrayWindow(ServerContext& context, TrayHooks hooks, TrayMessageBoxes* boxes = nullptr);
  ~ServerTrayWindow() override;

  // TrayIcon, from any thread: the change reaches the icon through the
  // window's event loop; tip() tells the latest at once.
  bool AddTrayIcon(int icon, std::string_view tip) override;
  bool ModifyIcon(int icon, std::string_view tip) override;
  void DeleteTrayIcon() override;
  std::string tip() const override;
  int icon() const;

  // TimerHost, from any thread: the four timers start on the window.
  void SetupTimer(const TimerPeriods& periods) override;
  // The period of a running timer by its id; 0 when it does not run.
  int timerInterval(int id) const;

  // A left click: the first open of the password dialog, the about box and
  // the alert dialog comes to the front; with none of them open, the tip
  // shows, and stays after the button is let go (see tray_tip.h).
  void leftClick();
  // A right click: false when busy (no menu); otherwise the menu at the
  // cursor, its bottom right corner there, and the chosen command.
  bool rightClick();
  // The menu as a right click shows it (the update greyed before ready).
  std::unique_ptr<QMenu> buildMenu() const;
  // One menu command.
  void runCommand(int command);
  bool busy() const;
  // The open dialog of a command; null when none is open.
  QDialog* openDialog(int command) const;

  // The Exit sequence without its question (SIGTERM, the control tool),
  // then the end of the message loop.
  void exitWithoutQuestion();
  // UM_SERVER_EXIT, from any thread: the icon goes, the instance lock is
  // dropped and the message loop ends, without any announcement. A box that
  // is up (the start-up's box that tells why the server cannot go on) is
  // answered first: the loop ends once no box is up.
  void postServerExit();
  // True once an exit has begun.
  bool exiting() const { return exiting_; }
  // The tip a left click shows.
  TrayTip& trayTip() { return *tipWindow_; }

 private:
  void showIcon(int icon, const QString& tip);
  void openDialogOf(int command);
  void exitAfterQuestion();
  QDialog* makeOwnDialog(int command);

  ServerContext& context_;
  TrayHooks hooks_;
  TrayMessageBoxes* boxes_;
  QSystemTrayIcon* tray_;
  TrayTip* tipWindow_;
  std::map<int, QTimer*> timers_;
  std::map<int, QPointer<QDialog>> dialogs_;
  bool exiting_ = false;

  mutable std::mutex stateMutex_;
  int icon_ = 0;
  std::string tip_;
};

}  // namespace quorix::server::tray

// The main frame's tray icon: its state, the clicks the tray reports and its
// menu (both bring a dialog that blocks the program to the front), and the
// world clock's tip shown for the icon.
#include "Client/Quorix/app/main_frame.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>
#include <QWindow>

#include "Client/Quorix/app/tray_menu.h"
#include "Client/Quorix/notes/shown_notes.h"
#include "Client/Quorix/settings/client_profile.h"
#include "Client/Quorix/settings/client_settings.h"
#include "Client/Quorix/vocabulary/command_ids.h"
#include "Client/Quorix/widgets/bitmaps.h"
#include "Client/Quorix/widgets/focus_return.h"
#include "Client/Quorix/widgets/frame_events.h"
#include "Client/Quorix/widgets/window_worked_in.h"
#include "Client/Quorix/worldclock/world_clock_tip.h"
#include "Platform/time/clock.h"

namespace quorix::client {

namespace {

// A dialog that blocks the program blocks every other window of it, and the
// tray's icon is one: clicks on it would do nothing, with no sign why. The
// icon's window is made a window of the blocking dialog instead (its
// transient child), which the dialog does not block, so the tray still
// answers and brings the dialog to the front.
class TrayOverDialogs : public QObject {
 public:
  explicit TrayOverDialogs(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::WindowBlocked) return false;
    auto* window = qobject_cast<QWindow*>(watched);
    if (window == nullptr || !isTrayIconWindow(window)) return false;
    // Not from within the toolkit's own round of blocking.
    QMetaObject::invokeMethod(
        this,
        [icon = QPointer<QWindow>(window)] {
          QWindow* blocking = QGuiApplication::modalWindow();
          if (icon != nullptr && blocking != nullptr && blocking != icon) icon->setTransientParent(blocking);
        },
        Qt::QueuedConnection);
    return false;
  }

 private:
  // The tray's icon is a window of its own where the desktop's tray holds
  // windows (the toolkit's QSystemTrayIconSys); a tray reached otherwise has
  // none.
  static bool isTrayIconWindow(const QWindow* window) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->windowHandle() == window) return widget->inherits("QSystemTrayIconSys");
    }
    return false;
  }
};

// The dialog that blocks the program now (the innermost); null when none.
QWidget* blockingDialog() {
  QWidget* modal = QApplication::activeModalWidget();
  return modal != nullptr && modal->isVisible() ? modal : nullptr;
}

}  // namespace

void CMainFrame::ShowWorldClockTip(bool keepSize) {
  if (!tip_) return;
  const QPoint cursor = QCursor::pos();
  const QRect rect(cursor.x() - 1, cursor.y() - 1, 2, 2);
  tip_->freeMode = true;
  // The tip tells about the tray icon under the pointer: it never covers it.
  tip_->SetKeepClear(trayIconArea(cursor));
  tip_->Activate(false);
  QRect size;
  const bool hadTool = tip_->GetToolCount() > 0 && tip_->GetToolSize(0, size);
  if (tip_->GetToolCount() > 0) tip_->DelTool(this, 0);
  bool timeSync = true, showInfo = true, show24Hour = false, showHolidays = true;
  GetTimeSyncSettings(&timeSync, &showInfo, &show24Hour, &showHolidays);
  widgets::TipContent content;
  if (BuildWorldClockText(content, platform::RealClock().now(), ChosenCityRows(applicationProfile()),
                          {show24Hour, showHolidays}) == 0) {
    return;
  }
  tip_->SetBorderColor(0xC08000);
  tip_->SetTipBkColor(0xFFF4DD);
  tip_->SetBorderWidth(2);
  tip_->SetMaxTipWidth(600);
  tip_->AddTool(this, content, rect, 0);
  if (hadTool && keepSize) {
    tip_->SetToolSize(0, size);
  } else {
    tip_->RecalcToolSize(0);
  }
  tip_->Activate(true);
}

QRect CMainFrame::trayIconArea(QPoint cursor) const {
  if (tray_ != nullptr && tray_->geometry().contains(cursor)) return tray_->geometry();
  // The tray does not say where its icon is: the icon lies under the pointer,
  // no farther from it than an icon's size.
  return QRect(cursor - QPoint(kTrayIconReach, kTrayIconReach), QSize(2 * kTrayIconReach, 2 * kTrayIconReach));
}

void CMainFrame::rebuildWorldClockTip(bool keepSize) {
  if (!tip_) return;
  tip_->Hide();
  ShowWorldClockTip(keepSize);
  tip_->Hide();
}

void CMainFrame::showTrayState(int iconId, const std::string& tooltip) {
  if (QThread::currentThread() == thread()) return applyTrayState(iconId, tooltip);
  QCoreApplication::postEvent(this, new TrayStateEvent(iconId, tooltip));
}

void CMainFrame::applyTrayState(int icon, const std::string& tooltip) {
  // The connection's tip, and a line on the received notes that wait in
  // the Inbox when there are any.
  const std::string tip = trayTipWithWaitingNotes(tooltip, noteManager_.waitingNotes());
  // Every SERVERUP of a server that answers brings the state the tray
  // already shows: the icon drawn for it stays, and an idle client draws
  // nothing.
  const bool unchanged = icon == shownIcon_ && tip == shownTip_;
  shownIcon_ = icon;
  shownTooltip_ = tooltip;
  shownTip_ = tip;
  if (tray_ != nullptr && !(unchanged && !tray_->icon().isNull())) {
    tray_->setIcon(widgets::trayIcon(icon));
    tray_->setToolTip(QString::fromStdString(tip));
  }
  showServerState(icon != kIconDetecting);
}

void CMainFrame::addTrayIcon() {
  if (tray_ == nullptr) {
    tray_ = new QSystemTrayIcon(this);
    connect(tray_, &QSystemTrayIcon::activated, this, &CMainFrame::onTrayActivated);
    new TrayOverDialogs(tray_);
  }
  applyTrayState(kIconDetecting, kDetectingTip);
  tray_->show();
}

void CMainFrame::removeTrayIcon() {
  if (tray_ != nullptr) tray_->hide();
}

void CMainFrame::onTrayActivated(QSystemTrayIcon::ActivationReason reason) {
  // The tray reports clicks as a whole; they reach the frame as the mouse
  // messages of the tray callback.
  const auto post = [this](int mouse) {
    QCoreApplication::postEvent(this, new PrivateMessageEvent(PrivateMessage::UM_TRAYNOTIFY, kTrayIconId, mouse));
  };
  switch (reason) {
    case QSystemTrayIcon::Trigger:
      post(WM_MOUSEMOVE);
      post(WM_LBUTTONDOWN);
      post(WM_LBUTTONUP);
      break;
    case QSystemTrayIcon::DoubleClick: post(WM_LBUTTONDBLCLK); break;
    case QSystemTrayIcon::Context: post(WM_RBUTTONUP); break;
    default: break;
  }
}

void CMainFrame::onTrayNotify(int mouseMessage) {
  ++trayNotifications_;
  bool timeSync = true, showInfo = true, show24Hour = false, showHolidays = true;
  GetTimeSyncSettings(&timeSync, &showInfo, &show24Hour, &showHolidays);
  // While a dialog blocks the program, a click on the icon brings the dialog
  // to the front instead (and so does every entry of the tray menu).
  QWidget* blocking = blockingDialog();
  switch (mouseMessage) {
    case WM_MOUSEMOVE:
      if (tip_ && showInfo) ShowWorldClockTip(true);
      break;
    case WM_LBUTTONDOWN:
      if (blocking != nullptr) break;
      activateWindow();
      break;
    case WM_LBUTTONUP:
      if (blocking != nullptr) {
        widgets::bringToFront(blocking);
        break;
      }
      noteManager_.BringNotesToFront();
      break;
    case WM_LBUTTONDBLCLK:
      if (blocking != nullptr) {
        widgets::bringToFront(blocking);
        break;
      }
      // Posted, as a command of the tray the person asked for.
      QMetaObject::invokeMethod(
          this,
          [this, command = doubleClickCommand(readSettingInt(kSectionDefault, "Default"))] {
            const widgets::CWindowWorkedIn::Asked asked;
            runCommand(command);
          },
          Qt::QueuedConnection);
      break;
    case WM_RBUTTONUP: showTrayMenu(); break;
    default: break;
  }
  // The pointer's rest over the icon shows the tip; a click on it stands
  // for that rest (the tray reports no movement), so only the movement is
  // relayed and the tip is not dismissed by the click that asked for it.
  if (tip_ && showInfo && mouseMessage == WM_MOUSEMOVE) {
    tip_->RelayEvent(widgets::TipMessage{mouseMessage, QCursor::pos()});
  }
}

void CMainFrame::showTrayMenu() {
  std::unique_ptr<widgets::COwnerMenu> menu = buildTrayMenu();
  const unsigned chosen = menu->TrackPopupMenu(QCursor::pos());
  menu.reset();
  if (chosen == 0) return;
  if (QWidget* blocking = blockingDialog()) {
    widgets::bringToFront(blocking);
  } else {
    const widgets::CWindowWorkedIn::Asked asked;
    runCommand(static_cast<int>(chosen));
  }
}

}  // namespace quorix::client

// CMainFrame: the client's one main window. It stays hidden; the tray icon,
// its menu and the frame's timers drive the client. It owns the client's
// long-lived objects, runs every command, receives the private messages that
// worker threads post to it and runs the periodic work of its timers.
//
// Threads reach the frame only through posted events: the link's timer and
// tray requests (LinkUi) and the message socket's hand-overs (MessageSink)
// are turned into events and carried out on the frame's thread.
//
// main_frame.cpp holds the frame's construction, bars, commands, timers and
// event dispatch; the handlers of each subsystem are in a file of their own:
// frame_tray.cpp (tray icon, tray menu, world clock's tip),
// frame_reminders.cpp, frame_admin_views.cpp (network and licence windows,
// My Network), frame_notes.cpp, frame_chronivo.cpp (history of the day),
// frame_preferences.cpp, frame_remote_install.cpp, frame_companions.cpp.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QSystemTrayIcon>
#include <array>
#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <string>

#include "Client/Quorix/link/message_socket.h"
#include "Client/Quorix/vocabulary/private_messages.h"
#include "Client/Quorix/inventory/network_pc_list.h"
#include "Client/Quorix/inventory/pc_list_follower.h"
#include "Client/Quorix/inventory/pc_system_info.h"
#include "Client/Quorix/inventory/query_engine.h"
#include "Client/Quorix/inventory/views/admin_host.h"
#include "Client/Quorix/inventory/views/child_frames.h"
#include "Client/Quorix/inventory/views/licence_info_dlg.h"
#include "Client/Quorix/inventory/views/quorix_doc.h"
#include "Client/Quorix/link/server_link.h"
#include "Client/Quorix/history/chronivo_fetch.h"
#include "Client/Quorix/notes/browser_manager.h"
#include "Client/Quorix/notes/notes_store.h"
#include "Client/Quorix/notes/post_office.h"
#include "Client/Quorix/notewindows/note_wnd.h"
#include "Client/Quorix/reminders/reminder_scheduler.h"
#include "Client/Quorix/remoteinstall/remote_install_orders.h"
#include "Client/Quorix/remoteinstall/remote_installer.h"
#include "Client/Quorix/widgets/tip_wnd.h"
#include "Client/Quorix/reminders/reminder_store.h"
#include "Client/Quorix/reminders/windows/reminders_window_manager.h"
#include "Platform/time/clock_change.h"
#include "Platform/desktop/keyboard_locks.h"

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QLabel;
class QProgressBar;
class QToolBar;
class QSocketNotifier;

namespace quorix::client {

class FrameChronivoHost;
class PrivateMessageEvent;

// What the network window's status bar says of the server: "Connected to
// server a.b.c.d" (host-order address) or "Server not found - detecting
// server...".
std::string ServerStateText(bool connected, std::uint32_t address);

class CMainFrame : public QMainWindow,
                   public LinkUi,
                   public MessageSink,
                   public reminders::ReminderFrame,
                   public views::AdminHost,
                   public QueryEngineEvents {
  Q_OBJECT
 public:
  // target: where the administrator views' requests go (the server that
  // discovery found unless a test names another).
  explicit CMainFrame(QWidget* parent = nullptr, std::function<ServerTarget()> target = CurrentServerTarget);
  ~CMainFrame() override;

  // The link this frame shows; set before the tray is added.
  void setServerLink(ServerLink* link) { link_ = link; }
  // Sends a code from the discovery thread's socket (the retry timer, exit).
  void setUdpSender(std::function<void(std::uint16_t)> sender) { udpSender_ = std::move(sender); }

  // LinkUi, from any thread.
  void setTimer(int id, int periodMs) override;
  void killTimer(int id) override;
  void showTrayState(int iconId, const std::string& tooltip) override;
  void serverAnnounced() override;
  // MessageSink, from the handler threads.
  void deliveryReport(std::vector<std::uint8_t> payload) override;
  void remoteInstall(std::vector<std::uint8_t> payload) override;
  void backupRequested() override;

  // Runs a command as WM_COMMAND would.
  void runCommand(int id);
  void postCommand(int id);
  // Adds the tray icon in the detecting state.
  void addTrayIcon();
  void removeTrayIcon();
  // Handled and counted tray notifications (tests).
  int trayNotifications() const { return trayNotifications_; }
  int refreshRequests() const { return refreshRequests_; }
  int shownIcon() const { return shownIcon_; }
  const std::string& shownTooltip() const { return shownTooltip_; }
  // The tray icon's whole tip: the connection's and, when received notes
  // wait in the Inbox, a line that says how many.
  const std::string& shownTip() const { return shownTip_; }
  bool timerRunning(int id) const { return timers_.count(id) != 0; }
  int timerPeriod(int id) const;
  // Divides every timer period (tests only, to run watchdogs quickly).
  void setTimerDivisor(int divisor) { timerDivisor_ = divisor; }
  // Shows the lock keys' state in the status bar's CAP, NUM and SCRL panes
  // (the frame reads it twice a second while shown).
  void UpdateKeyIndicators(const platform::KeyboardLocks& locks);

  // Rebuilds the list of reminders that fall due; a store that is not open
  // is reported once and opened again.
  void LoadReminders();
  // ReminderFrame: boxes captioned "Quorix" (one at a time), and a due
  // reminder handed back to this frame's thread as UM_REMINDER_DUE.
  void ShowReminderMessage(const std::string& text) override;
  void PostReminderDue(int message, std::unique_ptr<reminders::ReminderRecord> copy) override;
  // The system clock was set (WM_TIMECHANGE).
  void OnTimeChange();
  void setSplash(QWidget* splash) { splash_ = splash; }
  // The server's request port the remote installer and the notes sent
  // connect to (tests name another).
  void setServerTcpPort(std::uint16_t port);
  // Sets the first history fetch when the component is there and the display on.
  void startChronivo();
  ChronivoFetch& chronivo() { return *chronivo_; }
  FrameChronivoHost& chronivoHost() { return *chronivoHost_; }
  // Rebuilds the tip's one tool with the world clock and switches the tip
  // on; keepSize reuses the size measured for the previous tool.
  void ShowWorldClockTip(bool keepSize);
  // The frame's tip window; null when it could not be made.
  widgets::CTipWnd* tipWindow() const { return tip_.get(); }

  reminders::CReminderStore& reminderStore() { return reminderStore_; }
  reminders::windows::CRemindersWindowManager& remindersWindows() { return remindersWindows_; }
  CNotesStore& notesStore() { return notesStore_; }
  CNoteManager& noteManager() { return noteManager_; }
  CNotesBrowserManager& notesBrowser() { return notesBrowser_; }
  // The PC name notes are sent under (the host name unless replaced).
  void setComputerName(std::function<std::string()> name) { computerName_ = std::move(name); }
  bool anyModalToolOpen() const { return aboutOpen_ || systemInfoOpen_ || queryOpen_ || preferencesOpen_; }

  // AdminHost: what the administrator views reach through the main window.
  CNetworkPcList& pcList() override { return pcList_; }
  CPcSystemInfo& pcInfo() override { return pcInfo_; }
  CQueryManager& queryManager() override { return queryManager_; }
  QObject* mainWindow() override { return this; }
  ServerTarget serverTarget() override { return serverTarget_(); }
  // QueryEngineEvents: a query was saved.
  void queriesChanged() override;

  // The status bar's line on the server (ServerStateText).
  QString serverStateText() const;

  // Opens the network window's document in its child frame (at start).
  void OpenNetworkDocument();
  // The document of the active child frame and that frame's active view;
  // null without a child frame.
  views::CQuorixDoc* activeDocument() const;
  views::DocumentFrame* activeFrame() const;
  // UpdateAllViews on the active child's document.
  void UpdateActiveDocument(int hint);
  // Activates the frame of a view of the active document (0 the network
  // window, 1 the licence window), making one when there is none.
  void ShowDocumentView(int which);
  // Whether the Export command is enabled for the active view.
  bool OnUpdateExport() const;
  views::CLicenceEntryList& licenceEntries() { return licenceEntries_; }

 signals:
  // The program is ending (Quit answered Yes, or the quit request).
  void quitRequested();

 protected:
  bool event(QEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void startFrameTimer(int id, int periodMs, Qt::TimerType type = Qt::CoarseTimer);
  // Starts, moves or stops the reminder check, catch-up and late rebuild
  // timers as the pending list and the scheduler say they are due;
  // justChecked after a check (an occurrence still due then waits for the
  // check's usual beat instead of being checked again at once).
  void armReminderTimers(bool justChecked = false);
  void stopFrameTimer(int id);
  void onFrameTimer(int id);
  void onPrivateMessage(const PrivateMessageEvent& message);
  void onTrayNotify(int mouseMessage);
  void onTrayActivated(QSystemTrayIcon::ActivationReason reason);
  void showTrayMenu();
  void applyTrayState(int icon, const std::string& tooltip);
  void buildMenusAndBars();
  void buildStatusBar();
  void buildServerState();
  // The tray's state changed: the status bar's line follows, a server lost
  // takes its PC list with it, and one found after My Network was opened
  // gives its list anew.
  void showServerState(bool connected);
  // The server's SERVERUP, on the frame's thread: the list of a server found
  // again is fetched anew while it is followed (PcListFollower).
  void onServerAnnounced();
  // Empties the PC list and shows it so (later, when a request runs).
  void forgetPcList();
  void registerCommands();
  void runUnderFlag(bool& flag, const std::function<void()>& tool);
  void onQuit();
  // The end of the quit paths: quitRequested is emitted and every event loop
  // of the program ends. Quit takes the tray icon away first; on a quit
  // request the icon goes with the program's connection to the display.
  void endProgram();
  void onMyNetwork();
  // The network window's place: the one kept from when it was last hidden
  // (the profile's), else fittingNetworkRect.
  void restoreNetworkPlacement();
  void keepNetworkPlacement();
  // Centred on the desktop, as large as shows the tree beside the whole
  // system information (no larger than the desktop).
  QRect fittingNetworkRect();
  static constexpr int kShowNormal = 1;
  static constexpr int kShowMaximised = 3;
  void onUpdateDatabase();
  void onPcListDone();
  void onPcInfoDone();
  void onLicence();
  void onClearQuery();
  void onRefresh();
  void onExport();
  QMdiSubWindow* addDocumentFrame(views::DocumentFrame* frame);
  void onBackup();
  void onRemoteInstall();
  void onRemoteInstallOrder(std::vector<std::uint8_t> order);
  void onSettings();
  // Hides the tip, rebuilds the world clock in it and hides it again.
  void rebuildWorldClockTip(bool keepSize);
  // The screen area of the tray icon under the pointer, which the world
  // clock's tip leaves uncovered.
  QRect trayIconArea(QPoint cursor) const;
  static constexpr int kTrayIconReach = 24;
  // UM_REMINDER_DUE: shows the alarm, counts the occurrence, refreshes the
  // reminders window.
  void OnReminderDue(std::unique_ptr<reminders::ReminderRecord> copy);
  // A due reminder, the reminders window's close notice or an alarm's
  // dismissal: handled and true; false for any other event.
  bool onReminderEvent(QEvent* event);
  void watchClockChanges();

  ServerLink* link_ = nullptr;
  std::function<void(std::uint16_t)> udpSender_;
  std::map<int, int> timers_;        // frame timer id -> Qt timer id
  std::map<int, int> qtTimers_;      // Qt timer id -> frame timer id
  std::map<int, int> periods_;       // frame timer id -> period
  std::map<int, std::function<void()>> commands_;
  int timerDivisor_ = 1;
  QSystemTrayIcon* tray_ = nullptr;
  int shownIcon_ = kIconDetecting;
  std::string shownTooltip_ = kDetectingTip;
  std::string shownTip_ = kDetectingTip;
  int trayNotifications_ = 0;
  int refreshRequests_ = 0;
  bool firstMyNetwork_ = true;
  bool aboutOpen_ = false, systemInfoOpen_ = false, queryOpen_ = false, preferencesOpen_ = false;
  QProgressBar* progress_ = nullptr;
  QToolBar* toolbar_ = nullptr;
  std::array<QLabel*, 3> keyIndicators_{};  // CAP, NUM, SCRL
  bool progressRunning_ = false;
  QLabel* serverState_ = nullptr;
  bool serverConnected_ = false;
  // The server was lost while the PC list was being fetched.
  bool dropListWhileLost_ = false;
  PcListFollower listFollower_;
  QWidget* splash_ = nullptr;

  QMdiArea* mdi_ = nullptr;
  QAction* exportAction_ = nullptr;
  std::function<ServerTarget()> serverTarget_;

  PostOfficeServices postOfficeServices();

  std::function<std::string()> computerName_;
  notewindows::CNoteWindowFactory noteWindows_;
  reminders::CReminderStore reminderStore_;
  reminders::ReminderScheduler reminderScheduler_{reminderStore_, *this};
  reminders::windows::CRemindersWindowManager remindersWindows_;
  platform::ClockChangeWatch clockWatch_;
  QSocketNotifier* clockNotifier_ = nullptr;
  CNotesBrowserManager notesBrowser_;
  CNotesStore notesStore_;
  CNoteManager noteManager_;
  CQueryManager queryManager_;
  views::CLicenceEntryList licenceEntries_;
  CNetworkPcList pcList_;
  CPcSystemInfo pcInfo_;
  std::unique_ptr<views::CQuorixDoc> networkDocument_;
  std::unique_ptr<CRemoteInstaller> remoteInstaller_;
  // The orders from the message socket, run on workers with copies of the
  // installer's environment; a worker's notice reaches this frame as a
  // queued call, and those still to come are dropped when the frame goes.
  CRemoteInstallOrders remoteInstallOrders_{[this] {
    QMetaObject::invokeMethod(this, [this] { remoteInstallOrders_.OnOrderDone(); }, Qt::QueuedConnection);
  }};
  std::unique_ptr<FrameChronivoHost> chronivoHost_;
  std::mutex chronivoItemMutex_;
  ChronivoItem chronivoItem_;  // written by the fetch worker before it posts UM_CHRONIVO_READY
  std::unique_ptr<ChronivoFetch> chronivo_;
  std::unique_ptr<widgets::CTipWnd> tip_;
  // The no-clutter sample note of the Preferences, one in the whole program.
  QPointer<notewindows::CNoteWnd> noClutterSample_;
};

}  // namespace quorix::client

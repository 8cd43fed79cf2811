#include "Client/Quorix/app/main_frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>
#include <QToolBar>

#include "Client/Quorix/app/about_dlg.h"
#include "Client/Quorix/app/frame_chronivo.h"
#include "Client/Quorix/companions/companions.h"
#include "Client/Quorix/inventory/views/query_sheet.h"
#include "Client/Quorix/inventory/views/system_info_dlg.h"
#include "Client/Quorix/notesbrowser/browser_frame_wnd.h"
#include "Client/Quorix/settings/client_log.h"
#include "Client/Quorix/settings/client_profile.h"
#include "Client/Quorix/settings/message_boxes.h"
#include "Client/Quorix/vocabulary/command_ids.h"
#include "Client/Quorix/vocabulary/frame_timers.h"
#include "Client/Quorix/widgets/about_box_dlg.h"
#include "Client/Quorix/widgets/bitmaps.h"
#include "Client/Quorix/widgets/busy_dlg.h"
#include "Client/Quorix/widgets/focus_return.h"
#include "Client/Quorix/widgets/frame_events.h"
#include "Client/Quorix/widgets/window_worked_in.h"
#include "Common/wire_codes.h"
#include "Platform/desktop/keyboard_locks.h"

namespace quorix::client {

namespace {

// Runs a timer only while the window it watches is shown: the frame is
// hidden most of the time, and a hidden frame has nothing to bring up to
// date, so an idle client takes no wake-ups for it.
class TimerWhileShown : public QObject {
 public:
  TimerWhileShown(QWidget* window, QTimer* timer, int periodMs)
      : QObject(window), timer_(timer), periodMs_(periodMs) {
    window->installEventFilter(this);
    if (window->isVisible()) timer_->start(periodMs_);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) timer_->start(periodMs_);
    if (event->type() == QEvent::Hide) timer_->stop();
    return false;
  }

 private:
  QTimer* timer_;
  int periodMs_;
};

}  // namespace

CMainFrame::CMainFrame(QWidget* parent, std::function<ServerTarget()> target)
    : QMainWindow(parent),
      serverTarget_(target),
      reminderStore_(WorkingDirectory()),
      remindersWindows_(&reminderStore_, this),
      noteManager_(postOfficeServices()),
      queryManager_(this, target),
      licenceEntries_([this](int hint) { UpdateActiveDocument(hint); }),
      pcList_(target),
      pcInfo_(target) {
  setWindowTitle("Quorix");
  // The keyboard goes back to the window the person worked in whenever the
  // one that has it closes, and dialogs come up in front with it.
  widgets::CWindowWorkedIn::follow();
  mdi_ = new QMdiArea(this);
  setCentralWidget(mdi_);
  views::setAdminHost(this);
  // The PC list's worker tells this window, from its own thread, that its
  // request has ended.
  pcList_.SetNotice([this](bool success) {
    QCoreApplication::postEvent(this, new PrivateMessageEvent(PrivateMessage::UM_PC_LIST_DONE, success ? 1 : 0, 0));
  });
  // Centred on the desktop, 302 x 244, never shown until My Network.
  const QRect desktop = QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry()
                                                      : QRect(0, 0, 800, 600);
  setGeometry(desktop.width() / 2 - 151, desktop.height() / 2 - 122, 302, 244);
  buildMenusAndBars();
  registerCommands();
  // The please-wait window of long work centres on the main window.
  widgets::CBusyDlg::SetMainWindow(this);
  // The notes store in the working directory: the fixed folders, and the
  // notes of an older single notes file moved in after its backup.
  // The notes browser: its close button tells this frame (UM_BROWSER_CLOSED),
  // whose browser manager keeps its show state and closes it.
  notesBrowser_.setWindowMaker([this](bool maximised, std::function<void()>) -> NotesBrowserWindow* {
    auto* browser = new notesbrowser::CBrowserFrameWnd(
        notesStore_, noteManager_, [this](const std::string& folder, std::uint32_t id) {
          QCoreApplication::postEvent(this, new PrivateMessageEvent(PrivateMessage::UM_SHOW_NOTE, id, 1,
                                                                    std::vector<std::uint8_t>(folder.begin(), folder.end())));
          // The note the user opened comes in front of the browser, ready to
          // type in (once UM_SHOW_NOTE has shown it).
          QMetaObject::invokeMethod(
              this, [this, folder, id] { noteManager_.FindOpenNote(id, folder); }, Qt::QueuedConnection);
        });
    browser->SetCloseNotify(this, messageNumber(PrivateMessage::UM_BROWSER_CLOSED));
    if (maximised) {
      browser->showMaximized();
    } else {
      browser->show();
    }
    return browser;
  });
  notesStore_.SetBasePath(WorkingDirectory().empty() ? std::string(".") : WorkingDirectory());
  notesStore_.CreateDefaultFolders();
  notesStore_.MigratePostData();
  RestoreWorkingDirectory();
  reminderScheduler_.OnFrameCreated();
  startFrameTimer(IDT_REMINDER_REBUILD, kReminderRebuildMs);
  // The other reminder timers run while they have something to do: every
  // change of the pending list arms them anew.
  reminderStore_.SetPendingChanged([this] { armReminderTimers(); });
  armReminderTimers();
  remoteInstaller_ = std::make_unique<CRemoteInstaller>(realRemoteInstallEnvironment(kServerTcpPort));
  // Without a tip window the world-clock tip is never built.
  tip_ = std::make_unique<widgets::CTipWnd>();
  if (!tip_->Create(this, 0x30001)) tip_.reset();
  chronivoHost_ = std::make_unique<FrameChronivoHost>(
      this, FrameChronivoHost::Hooks{
                [this](int periodMs) { setTimer(IDT_CHRONIVO_FETCH, periodMs); },
                [this] { killTimer(IDT_CHRONIVO_FETCH); },
                [this](int command) {
                  QCoreApplication::postEvent(
                      this, new PrivateMessageEvent(PrivateMessage::UM_CHRONIVO_COMMAND, command, 0));
                }});
  chronivo_ = std::make_unique<ChronivoFetch>(*chronivoHost_, CallChronivoLibrary, [this](bool manual, ChronivoItem item) {
    {
      std::lock_guard lock(chronivoItemMutex_);
      chronivoItem_ = std::move(item);
    }
    QCoreApplication::postEvent(this, new PrivateMessageEvent(PrivateMessage::UM_CHRONIVO_READY, manual ? 1 : 0, 0));
  });
  watchClockChanges();
}

void CMainFrame::setServerTcpPort(std::uint16_t port) {
  remoteInstaller_ = std::make_unique<CRemoteInstaller>(realRemoteInstallEnvironment(port));
  noteManager_.setServerPort(port);
}

void CMainFrame::startChronivo() { chronivo_->Start(); }

CMainFrame::~CMainFrame() {
  // No timer is armed for a frame that is going.
  reminderStore_.SetPendingChanged(nullptr);
  // Shown when the program ends: its place is kept as when it is hidden.
  if (isVisible()) keepNetworkPlacement();
  chronivo_.reset();  // waits for a running fetch, whose post then goes nowhere
  if (views::adminHost() == this) views::setAdminHost(nullptr);
  reminderScheduler_.OnFrameDestroyed();
}

void CMainFrame::buildMenusAndBars() {
  const auto add = [this](QMenu* menu, const char* text, int id) {
    menu->addAction(QString::fromLatin1(text), this, [this, id] { runCommand(id); });
  };
  QMenu* action = menuBar()->addMenu("&Action");
  add(action, "E&xit to Tray", ID_EXIT_TO_TRAY);
  exportAction_ = action->addAction("&Export...", this, [this] { runCommand(ID_EXPORT); });
  add(action, "&Quit", ID_QUIT);
  connect(action, &QMenu::aboutToShow, this, [this] { exportAction_->setEnabled(OnUpdateExport()); });
  QMenu* view = menuBar()->addMenu("&View");
  QAction* showToolbar = view->addAction("&Toolbar", this, [this] { runCommand(ID_VIEW_TOOLBAR); });
  QAction* showStatusBar = view->addAction("&Status Bar", this, [this] { runCommand(ID_VIEW_STATUS_BAR); });
  showToolbar->setCheckable(true);
  showStatusBar->setCheckable(true);
  add(view, "System &Information", ID_SYSTEM_INFORMATION);
  add(view, "&Licence", ID_LICENCE);
  add(view, "&Refresh\tF5", ID_REFRESH);
  QMenu* query = menuBar()->addMenu("&Query");
  add(query, "&Query Database...", ID_QUERY_DATABASE);
  add(query, "&Clear Query", ID_CLEAR_QUERY);
  add(menuBar()->addMenu("&Tools"), "&Message", ID_MESSAGE);
  add(menuBar()->addMenu("&Help"), "&About...", ID_ABOUT);

  toolbar_ = addToolBar("Toolbar");
  toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  const struct {
    const char* text;
    int id;
    int picture;
  } buttons[] = {{"New Note", ID_NEW_NOTE, widgets::IDB_NEW_NOTE},
                 {"Sys Info", ID_SYSTEM_INFO, widgets::IDB_MY_SYSTEM},
                 {"Licence", ID_LICENCE, widgets::IDB_QUERY},
                 {"Refresh", ID_REFRESH, widgets::IDB_MY_NETWORK}};
  // A flat band without a gripper; buttons of 60 x 53 around 28 x 32 pictures.
  toolbar_->setMovable(false);
  toolbar_->setIconSize(widgets::kToolbarImageSize);
  for (const auto& b : buttons) {
    // The key grey becomes transparent, so the bar's own background shows.
    QPixmap picture = widgets::toolbarBitmap(b.picture);
    picture.setMask(picture.createMaskFromColor(QColor(0xC0, 0xC0, 0xC0)));
    QAction* button = toolbar_->addAction(QIcon(picture), b.text, this, [this, id = b.id] { runCommand(id); });
    if (QWidget* widget = toolbar_->widgetForAction(button)) widget->setFixedSize(60, 53);
  }
  // The two bars' entries show whether each bar is shown.
  connect(view, &QMenu::aboutToShow, this, [this, showToolbar, showStatusBar] {
    showToolbar->setChecked(toolbar_->isVisibleTo(this));
    showStatusBar->setChecked(statusBar()->isVisibleTo(this));
  });
  buildStatusBar();
}

// The status bar's five panes: the message pane, a pane as wide as 50 blanks
// holding the progress control, and the CAP, NUM and SCRL indicators, which
// show their text while the lock is on.
void CMainFrame::buildStatusBar() {
  QStatusBar* bar = statusBar();
  const QFontMetrics metrics(bar->font());
  auto* progressPane = new QWidget(bar);
  progressPane->setFixedWidth(metrics.horizontalAdvance(QString(50, QLatin1Char(' '))));
  auto* paneLayout = new QHBoxLayout(progressPane);
  paneLayout->setContentsMargins(0, 0, 0, 0);
  progress_ = new QProgressBar(progressPane);
  progress_->setRange(0, 10);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  paneLayout->addWidget(progress_);
  bar->addPermanentWidget(progressPane);
  const int indicatorWidth = metrics.horizontalAdvance(QStringLiteral("SCRL")) + 8;
  for (QLabel*& indicator : keyIndicators_) {
    indicator = new QLabel(bar);
    indicator->setFixedWidth(indicatorWidth);
    indicator->setAlignment(Qt::AlignCenter);
    indicator->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    bar->addPermanentWidget(indicator);
  }
  buildServerState();
  auto* indicatorTimer = new QTimer(this);
  indicatorTimer->setObjectName(QStringLiteral("keyIndicatorTimer"));
  connect(indicatorTimer, &QTimer::timeout, this, [this] { UpdateKeyIndicators(platform::readKeyboardLocks()); });
  new TimerWhileShown(this, indicatorTimer, kKeyIndicatorPeriodMs);
}

void CMainFrame::UpdateKeyIndicators(const platform::KeyboardLocks& locks) {
  const bool on[] = {locks.caps, locks.num, locks.scroll};
  const char* const texts[] = {"CAP", "NUM", "SCRL"};
  for (std::size_t i = 0; i < keyIndicators_.size(); ++i) {
    keyIndicators_[i]->setText(on[i] ? QString::fromLatin1(texts[i]) : QString());
  }
}

void CMainFrame::registerCommands() {
  commands_ = {
      {ID_SYSTEM_INFO,
       [this] {
         runUnderFlag(systemInfoOpen_, [] {
           views::CSystemInfoDlg dialog(nullptr);
           dialog.exec();
         });
       }},
      {ID_HIDE_WINDOW, [this] { hide(); }},
      {ID_VIEW_TOOLBAR, [this] { toolbar_->setVisible(!toolbar_->isVisibleTo(this)); }},
      {ID_VIEW_STATUS_BAR, [this] { statusBar()->setVisible(!statusBar()->isVisibleTo(this)); }},
      {ID_ABOUT,
       [this] {
         // The tray's dialogs stand alone (see onSettings).
         runUnderFlag(aboutOpen_, [] {
           widgets::CAboutBoxDlg about(nullptr);
           about.exec();
         });
       }},
      {ID_NEW_NOTE, [this] { noteManager_.NewNote(); }},
      {ID_RELOAD_NOTES,
       [this] {
         noteManager_.RestoreShownNotes(1);
         noteManager_.RestoreShownNotes(2);
       }},
      {ID_HIDE_ALL_NOTES, [this] { noteManager_.HideAllNotes(); }},
      {ID_QUIT, [this] { onQuit(); }},
      {ID_QUERY, [this] { runUnderFlag(queryOpen_, [this] { views::ShowQuerySheet(queryManager_, this); }); }},
      {ID_QUERY_DATABASE,
       [this] { runUnderFlag(queryOpen_, [this] { views::ShowQuerySheet(queryManager_, this); }); }},
      {ID_SYSTEM_INFORMATION, [this] { ShowDocumentView(0); }},
      {ID_LICENCE, [this] { onLicence(); }},
      {ID_EXPORT, [this] { onExport(); }},
      {ID_MESSAGE, [this] { postCommand(ID_NEW_NOTE); }},
      {ID_UPDATE_DATABASE, [this] { onUpdateDatabase(); }},
      {ID_MY_NETWORK, [this] { onMyNetwork(); }},
      {ID_REMOTE_INSTALL, [this] { onRemoteInstall(); }},
      {ID_SETTINGS, [this] { onSettings(); }},
      {ID_BACKUP, [this] { onBackup(); }},
      {ID_EXIT_TO_TRAY, [this] { hide(); }},
      {ID_TRACKER,
       [] {
         if (StartTrackerProgram(applicationProfile()) == 0) {
           showMessage("Unable to start Pendrake.", MessageBoxButtons::Ok, MessageBoxIcon::Information);
         }
       }},
      {ID_CHRONIVO, [this] { chronivo_->OnChronivoCommand(); }},
      {ID_APP_ABOUT,
       [this] {
         CAboutDlg about(this);
         about.exec();
       }},
      {ID_EMPTY_32798, [] {}},
      {ID_CLEAR_QUERY, [this] { onClearQuery(); }},
      {ID_REFRESH, [this] { onRefresh(); }},
      {ID_REMINDERS, [this] { remindersWindows_.ShowRemindersWindow(); }},
      {ID_SHOW_NOTES,
       [this] {
         notesBrowser_.ShowBrowser([this] {
           QCoreApplication::postEvent(this, new PrivateMessageEvent(PrivateMessage::UM_BROWSER_CLOSED));
         });
       }},
  };
}

void CMainFrame::runCommand(int id) {
  // The active view sees a command first (the licence view's View All is
  // also the Licence command), unless its window is minimised: a command
  // then reaches the frame, which brings the window back.
  if (views::DocumentFrame* frame = activeFrame(); frame != nullptr && frame->GetActiveView() != nullptr) {
    const QMdiSubWindow* window = mdi_->currentSubWindow();
    const bool minimised = window != nullptr && window->isMinimized();
    if (!minimised && frame->GetActiveView()->OnCommand(id)) return;
  }
  if (auto it = commands_.find(id); it != commands_.end()) it->second();
}

void CMainFrame::postCommand(int id) { QCoreApplication::postEvent(this, new CommandEvent(id)); }

void CMainFrame::runUnderFlag(bool& flag, const std::function<void()>& tool) {
  // One modal tool at a time: the open one comes to the front.
  if (anyModalToolOpen()) {
    if (QWidget* open = QApplication::activeModalWidget()) widgets::bringToFront(open);
    return;
  }
  flag = true;
  tool();
  flag = false;
}

int CMainFrame::timerPeriod(int id) const {
  auto it = periods_.find(id);
  return it != periods_.end() ? it->second : 0;
}

void CMainFrame::startFrameTimer(int id, int periodMs, Qt::TimerType type) {
  stopFrameTimer(id);
  const int qtId = startTimer(std::max(1, periodMs / timerDivisor_), type);
  timers_[id] = qtId;
  qtTimers_[qtId] = id;
  periods_[id] = periodMs;
}

void CMainFrame::stopFrameTimer(int id) {
  if (auto it = timers_.find(id); it != timers_.end()) {
    QObject::killTimer(it->second);
    qtTimers_.erase(it->second);
    timers_.erase(it);
    periods_.erase(id);
  }
}

void CMainFrame::armReminderTimers(bool justChecked) {
  const std::optional<std::chrono::milliseconds> dueIn = reminderScheduler_.CheckDueIn();
  if (!dueIn) {
    stopFrameTimer(IDT_REMINDER_CHECK);
    stopFrameTimer(IDT_REMINDER_CHECK_CATCHUP);
  } else if (dueIn->count() > 0 || !justChecked) {
    // Asleep until the occurrence's time, to the second (a coarse timer
    // could be minutes late after an hour); one due now is checked at once.
    const auto longest = std::chrono::milliseconds(reminders::kPendingWindowMinutes * 60'000);
    startFrameTimer(IDT_REMINDER_CHECK, static_cast<int>(std::min(*dueIn, longest).count()), Qt::PreciseTimer);
    stopFrameTimer(IDT_REMINDER_CHECK_CATCHUP);
  } else {
    // Checked, and an occurrence is still due: checked again on the usual
    // beat until it is posted.
    if (timerPeriod(IDT_REMINDER_CHECK) != kReminderCheckMs) startFrameTimer(IDT_REMINDER_CHECK, kReminderCheckMs);
    if (!timerRunning(IDT_REMINDER_CHECK_CATCHUP)) {
      startFrameTimer(IDT_REMINDER_CHECK_CATCHUP, kReminderCheckCatchupMs);
    }
  }
  if (!reminderScheduler_.LateRebuildDue()) {
    stopFrameTimer(IDT_REMINDER_REBUILD_LATE);
  } else if (!timerRunning(IDT_REMINDER_REBUILD_LATE)) {
    startFrameTimer(IDT_REMINDER_REBUILD_LATE, kReminderRebuildLateMs);
  }
}

void CMainFrame::setTimer(int id, int periodMs) {
  if (QThread::currentThread() == thread()) return startFrameTimer(id, periodMs);
  QCoreApplication::postEvent(this, new FrameTimerEvent(id, periodMs));
}

void CMainFrame::killTimer(int id) {
  if (QThread::currentThread() == thread()) return stopFrameTimer(id);
  QCoreApplication::postEvent(this, new FrameTimerEvent(id, 0));
}

void CMainFrame::onQuit() {
  if (anyModalToolOpen()) {
    showMessage("Close all child windows.", MessageBoxButtons::Ok, MessageBoxIcon::Information);
    setFocus();
    return;
  }
  noteManager_.SaveAllNotes();
  BoxRequest question;
  question.text = "Do you want to quit Quorix?\n(Changes are automatically saved.)";
  question.style.buttons = MessageBoxButtons::YesNo;
  question.style.icon = MessageBoxIcon::Question;
  question.style.systemModal = true;
  if (showMessage(question) != MessageBoxAnswer::Yes) return;
  removeTrayIcon();
  endProgram();
}

void CMainFrame::endProgram() {
  emit quitRequested();
  // Every event loop ends, those of open dialogs and message boxes too: no
  // window is asked whether it may close (the reminders window, an alarm
  // and a box without a Cancel button would refuse), and loops started
  // after this return at once.
  QCoreApplication::exit(0);
}

void CMainFrame::onFrameTimer(int id) {
  switch (id) {
    case IDT_DISCOVERY_RETRY:
      if (udpSender_) udpSender_(CLI_FINDSERVER);
      break;
    case IDT_SERVER_WATCHDOG:
      if (link_ != nullptr) link_->serverWatchdogExpired();
      break;
    case IDT_STARTUP:
      stopFrameTimer(IDT_STARTUP);
      if (splash_ != nullptr) splash_->close();
      noteManager_.RestoreShownNotes(1);
      reminderScheduler_.OnStartup();
      armReminderTimers(true);
      rebuildWorldClockTip(false);
      startFrameTimer(IDT_WORLD_CLOCK_TIP, kWorldClockTipMs);
      break;
    case IDT_WORLD_CLOCK_TIP: rebuildWorldClockTip(true); break;
    case IDT_PROGRESS: progress_->setValue((progress_->value() + 1) % 11); break;
    case IDT_CHRONIVO_FETCH: chronivo_->OnFetchTimer(); break;
    case IDT_TIME_SYNC_WATCHDOG:
      if (link_ != nullptr) link_->timeSyncWatchdogExpired();
      break;
    case IDT_REMINDER_CHECK:
      reminderScheduler_.OnCheckTimer();
      armReminderTimers(true);
      break;
    case IDT_REMINDER_REBUILD:
      reminderScheduler_.OnRebuildTimer();
      armReminderTimers();
      break;
    case IDT_REMINDER_REBUILD_LATE:
      reminderScheduler_.OnLateRebuildTimer();
      armReminderTimers();
      break;
    case IDT_REMINDER_CHECK_CATCHUP:
      reminderScheduler_.OnCatchupTimer();
      armReminderTimers(true);
      break;
    default: break;
  }
}

void CMainFrame::onPrivateMessage(const PrivateMessageEvent& message) {
  // Dispatch by name: UM_TRAYNOTIFY and UM_REFRESH_VIEW share a number.
  switch (message.name()) {
    case PrivateMessage::UM_TRAYNOTIFY: onTrayNotify(static_cast<int>(message.lParam())); break;
    case PrivateMessage::UM_REFRESH_VIEW: ++refreshRequests_; break;
    case PrivateMessage::UM_SHOW_NOTE: {
      const std::vector<std::uint8_t>& folder = message.payload();
      noteManager_.ShowNote(std::string(folder.begin(), folder.end()), static_cast<std::uint32_t>(message.wParam()),
                            static_cast<int>(message.lParam()));
      break;
    }
    case PrivateMessage::UM_DELIVERY_REPORT: noteManager_.OnSendReport(message.payload()); break;
    case PrivateMessage::UM_BROWSER_CLOSED: notesBrowser_.OnBrowserClosed(); break;
    case PrivateMessage::UM_REMOTE_INSTALL: onRemoteInstallOrder(message.payload()); break;
    case PrivateMessage::UM_CHRONIVO_COMMAND: chronivo_->OnWindowCommand(static_cast<int>(message.wParam())); break;
    case PrivateMessage::UM_CHRONIVO_READY: {
      ChronivoItem item;
      {
        std::lock_guard lock(chronivoItemMutex_);
        item = chronivoItem_;
      }
      chronivo_->OnChronivoReady(message.wParam() != 0, item);
      break;
    }
    case PrivateMessage::UM_PC_LIST_DONE: onPcListDone(); break;
    case PrivateMessage::UM_PC_INFO_DONE: onPcInfoDone(); break;
    case PrivateMessage::UM_QUERIES_CHANGED: UpdateActiveDocument(views::kHintQueriesChanged); break;
    case PrivateMessage::UM_QUIT_REQUEST:
      noteManager_.SaveAllNotes();
      endProgram();
      break;
    default: break;
  }
}

bool CMainFrame::event(QEvent* e) {
  if (onReminderEvent(e)) return true;
  if (auto* message = dynamic_cast<PrivateMessageEvent*>(e)) {
    onPrivateMessage(*message);
    return true;
  }
  // The notes browser's close button posts its own window message.
  if (e->type() == static_cast<QEvent::Type>(messageNumber(PrivateMessage::UM_BROWSER_CLOSED))) {
    notesBrowser_.OnBrowserClosed();
    return true;
  }
  if (e->type() == kFrameTimerEvent) {
    auto* request = static_cast<FrameTimerEvent*>(e);
    if (request->periodMs() > 0) {
      startFrameTimer(request->id(), request->periodMs());
    } else {
      stopFrameTimer(request->id());
    }
    return true;
  }
  if (e->type() == kTrayStateEvent) {
    auto* state = static_cast<TrayStateEvent*>(e);
    applyTrayState(state->icon(), state->tooltip());
    return true;
  }
  if (e->type() == kCommandEvent) {
    runCommand(static_cast<CommandEvent*>(e)->id());
    return true;
  }
  return QMainWindow::event(e);
}

void CMainFrame::timerEvent(QTimerEvent* e) {
  if (auto it = qtTimers_.find(e->timerId()); it != qtTimers_.end()) {
    onFrameTimer(it->second);
    return;
  }
  QMainWindow::timerEvent(e);
}

void CMainFrame::closeEvent(QCloseEvent* e) {
  // The caption's close button only hides the frame.
  e->ignore();
  hide();
}

}  // namespace quorix::client

#include "Client/Quorix/app/quorix_app.h"

#include <QSessionManager>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "Client/Quorix/settings/client_log.h"
#include "Client/Quorix/settings/client_settings.h"
#include "Client/Quorix/vocabulary/command_ids.h"
#include "Client/Quorix/widgets/frame_events.h"
#include "Client/Quorix/settings/message_boxes.h"
#include "Client/Quorix/app/splash_window.h"
#include "Common/wire_codes.h"
#include "Platform/processes/control_signals.h"
#include "Platform/files/paths.h"
#include "Platform/files/working_folder.h"
#include "Platform/settings/settings_paths.h"

namespace quorix::client {

bool parseLinkSettings(const std::string& text, LinkSettings& out) {
  std::istringstream in(text);
  std::string field;
  std::vector<std::string> fields;
  while (std::getline(in, field, ',')) fields.push_back(field);
  if (fields.size() != 5) return false;
  std::uint32_t broadcast = 0;
  if (!platform::parseDotted(fields[0], broadcast)) return false;
  std::uint16_t ports[4];
  for (int i = 0; i < 4; ++i) {
    char* end = nullptr;
    const unsigned long port = std::strtoul(fields[static_cast<std::size_t>(i + 1)].c_str(), &end, 10);
    if (end == nullptr || *end != '\0' || port > 0xFFFF) return false;
    ports[i] = static_cast<std::uint16_t>(port);
  }
  out.discovery.broadcastAddress = broadcast;
  out.discovery.serverUdpPort = ports[0];
  out.discovery.serverTcpPort = ports[1];
  out.discovery.clientUdpPort = ports[2];
  out.messages.port = ports[3];
  return true;
}

CQuorixApp::CQuorixApp(int& argc, char** argv) : application_(argc, argv) {
  application_.setApplicationName("Quorix");
  application_.setQuitOnLastWindowClosed(false);
  setMessageBoxPresenter(&boxes_);
  if (const std::string test = platform::environmentValue("QUORIX_TEST_LINK"); !test.empty()) {
    parseLinkSettings(test, link_);
  }
  displayEventsAtEnd_.install();
  idlePixmapCache_.install();
  startControlSignalThread();
}

CQuorixApp::~CQuorixApp() {
  setCurrentServerLink(nullptr);
  setApplicationProfile(nullptr);
  setMessageBoxPresenter(nullptr);
}

bool CQuorixApp::InitInstance() {
  // The settings, in place of the registry key.
  userSettings_.open(settings::userSettingsPath("Quorix"));
  machineSettings_.open(settings::machineSettingsPath(platform::systemDirectory()));
  profile_ = std::make_unique<Profile>(&userSettings_, &machineSettings_);
  setApplicationProfile(profile_.get());
  profile_->GetProfileString(kSectionCmdLineParam, "SplashScreen", "");
  profile_->WriteProfileString(kSectionCmdLineParam, "SplashScreen", "Show");

  // A current folder that is gone leaves the working files relative to wherever the process is.
  std::string workingDirectory;
  (void)platform::currentFolder(workingDirectory);
  RememberWorkingDirectory(workingDirectory);

  switch (instance_.acquire(kInstanceLockName)) {
    case platform::InstanceLockCode::Acquired: break;
    case platform::InstanceLockCode::HeldElsewhere:
      showMessage("Quorix is already running. You can run only one instance of Quorix.", MessageBoxButtons::Ok,
                  MessageBoxIcon::Stop);
      return false;
    case platform::InstanceLockCode::Failed:
      showMessage("Probabily one Quorix running already.", MessageBoxButtons::Ok, MessageBoxIcon::Stop);
      return false;
  }

  RestoreWorkingDirectory();
  EmptyClientLog();

  frame_ = std::make_unique<CMainFrame>();
  QObject::connect(frame_.get(), &CMainFrame::quitRequested, frame_.get(), [this] {
    quitRequested_ = true;
    displayEventsAtEnd_.dropFromNowOn();
  });
  serverLink_ = std::make_unique<ServerLink>(*frame_);
  setCurrentServerLink(serverLink_.get());
  frame_->setServerLink(serverLink_.get());
  frame_->hide();
  // The network window's document, in its hidden child frame.
  frame_->OpenNetworkDocument();

  frame_->setServerTcpPort(link_.discovery.serverTcpPort);
  // The desktop session ending saves every note, as Quit does.
  CMainFrame* frame = frame_.get();
  QObject::connect(&application_, &QGuiApplication::commitDataRequest, frame,
                   [frame](QSessionManager&) { frame->noteManager().SaveAllNotes(); });

  frame_->setTimer(IDT_STARTUP, kStartupMs);
  frame_->startChronivo();
  CSplashDlg splash;
  frame_->setSplash(&splash);
  splash.exec();
  frame_->setSplash(nullptr);
  // Told to quit while the splash showed: the client never announced itself,
  // and nothing more starts.
  if (quitRequested_) return true;

  frame_->addTrayIcon();

  discovery_ = std::make_unique<DiscoveryThread>(link_.discovery, *serverLink_, *frame_, clock_, inventory_,
                                                 &zoneSetter_);
  frame_->setUdpSender([this](std::uint16_t code) { discovery_->SendUdpCode(code); });
  // The message socket listens before the client announces itself: the
  // server answers an announcement with the notes that waited for this PC,
  // and delivers each of them once.
  listener_ = std::make_unique<MessageSocketListener>(link_.messages, *frame_, frame_->noteManager(),
                                                     serverLink_.get());
  listener_->start();
  listener_->boundPort(kListenerReadyWait);
  discovery_->start();
  startCompanionEventThread();
  return true;
}

void CQuorixApp::startControlSignalThread() {
  controlSignals_ = std::thread([this] {
    // Each signal asks again: asking once more changes nothing once the
    // program is ending.
    while (platform::waitForControlSignal() != platform::ControlSignal::EndRequested) {
      // At once, from here: the window thread may be working through a long
      // queue of the display's events, which would hold the request back.
      displayEventsAtEnd_.dropFromNowOn();
      QMetaObject::invokeMethod(&application_, [this] { requestQuit(); }, Qt::QueuedConnection);
    }
  });
}

void CQuorixApp::requestQuit() {
  // The quit path without a question: with a frame, the notes are saved and
  // every event loop ends; ExitInstance then says goodbye. Before the frame
  // exists, start-up only has to stop.
  quitRequested_ = true;
  if (frame_) {
    PrivateMessageEvent request(PrivateMessage::UM_QUIT_REQUEST);
    QCoreApplication::sendEvent(frame_.get(), &request);
  } else {
    QCoreApplication::exit(0);
  }
}

void CQuorixApp::askControlSignalThreadToEnd() {
  if (controlSignals_.joinable()) platform::requestEnd();
}

void CQuorixApp::joinControlSignalThread() {
  if (controlSignals_.joinable()) controlSignals_.join();
}

void CQuorixApp::startCompanionEventThread() {
  // The companion program raises the named event to bring the network view
  // forward; the thread sleeps until it does.
  CMainFrame* frame = frame_.get();
  (void)companion_.start(kCompanionEventName,
                         [frame] { QCoreApplication::postEvent(frame, new CommandEvent(ID_MY_NETWORK)); });
}

void CQuorixApp::stopCompanionEventThread() { companion_.stop(); }

int CQuorixApp::Run() {
  // A quit asked for during start-up has already ended what ran; the
  // application's loop would forget it.
  if (quitRequested_) return 0;
  return application_.exec();
}

int CQuorixApp::ExitInstance() {
  // Threads waiting for a box's answer stop waiting: no box shows any more.
  boxes_.EndOfEventLoop();
  // Asked now, waited for last: on a busy machine the thread may take a
  // while to be given a processor, and the rest of the end need not wait.
  askControlSignalThreadToEnd();
  // The link's threads are waited for only briefly: the discovery thread
  // may be answering a poll of a server that does not take it, and the
  // message socket's handlers, whose connections are shut down (a note not
  // yet whole is not filed; its server keeps it and delivers it again),
  // may be filing a note that came whole. What has not ended by then keeps
  // the frame and the link it works on, and ends with the process.
  const auto deadline = std::chrono::steady_clock::now() + kLinkThreadsEndWait;
  const auto left = [deadline] {
    return std::max(std::chrono::milliseconds::zero(), std::chrono::duration_cast<std::chrono::milliseconds>(
                                                           deadline - std::chrono::steady_clock::now()));
  };
  bool linkEnded = true;
  if (discovery_) {
    discovery_->SendUdpCode(CLIENT_DOWN);
    linkEnded = discovery_->stop(left());
  }
  if (listener_) linkEnded = listener_->stop(left()) && linkEnded;
  stopCompanionEventThread();
  // The process ends right after this: the note windows go with it.
  if (frame_) frame_->noteManager().LetWindowsGoAtProcessEnd();
  if (!linkEnded) {
    LogError("Quorix ended before the threads of its server link did", ETIMEDOUT);
    (void)discovery_.release();
    (void)listener_.release();
    (void)serverLink_.release();
    (void)frame_.release();
    joinControlSignalThread();
    return 0;
  }
  frame_.reset();
  joinControlSignalThread();
  return 0;
}

}  // namespace quorix::client

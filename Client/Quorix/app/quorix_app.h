// CQuorixApp: the client's start-up and shut-down.
//
// Start-up, in order: the settings (the splash value is read and "Show"
// written), the working directory, the single-instance lock, the emptied
// client log, the hidden main frame (which opens the notes store and the
// reminder store and starts the reminder timers), the start-up timer, the modal splash until
// that timer closes it, the tray icon, then the message-socket listener
// (listening before the client announces itself), the discovery thread and
// the companion-event thread. Shut-down (Quit, SIGTERM or SIGINT, at any
// time, whatever windows are open): from the moment it is asked for, the
// display's events are no longer followed, no window is repainted and no
// timer runs (only what a person typed before it is still taken); the notes are saved, every
// event loop ends, CLIENT_DOWN is broadcast once when the client has
// announced itself,
// the threads end (those of the server link without waiting on its peers),
// the reminder store is closed; then the process ends without taking the
// toolkit apart (main): the note windows and the tray icon go with its
// connection to the display.
#pragma once

#include <QApplication>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "Client/Quorix/settings/client_profile.h"
#include "Client/Quorix/link/discovery.h"
#include "Client/Quorix/link/local_inventory.h"
#include "Client/Quorix/link/time_sync.h"
#include "Client/Quorix/app/companion_event.h"
#include "Client/Quorix/app/display_events_at_end.h"
#include "Client/Quorix/app/idle_pixmap_cache.h"
#include "Client/Quorix/companions/companion_event_thread.h"
#include "Client/Quorix/app/main_frame.h"
#include "Client/Quorix/link/message_socket.h"
#include "Client/Quorix/app/qt_message_boxes.h"
#include "Client/Quorix/link/server_link.h"
#include "Platform/time/clock.h"
#include "Platform/processes/instance_lock.h"
#include "Platform/processes/named_event.h"
#include "Platform/settings/settings_store.h"

namespace quorix::client {

inline constexpr const char* kInstanceLockName = "Quorix-Client";
// How long start-up waits for the message socket to listen before the
// client announces itself.
inline constexpr std::chrono::milliseconds kListenerReadyWait{2000};
// How long the end waits for the threads of the server link (the discovery
// thread, the message socket's handlers once their connections are shut
// down): their own work, such as filing a note that came whole, not their
// peers.
inline constexpr std::chrono::milliseconds kLinkThreadsEndWait{400};

// Ports and addresses of the link. The program uses the real ones; a test
// that starts the program names others in QUORIX_TEST_LINK as
// "broadcast,serverUdp,serverTcp,clientUdp,clientTcp" (a dotted address and
// four ports, 0 for a port the system picks).
struct LinkSettings {
  DiscoveryConfig discovery;
  MessageSocketConfig messages;
};
bool parseLinkSettings(const std::string& text, LinkSettings& out);

class CQuorixApp {
 public:
  CQuorixApp(int& argc, char** argv);
  ~CQuorixApp();

  bool InitInstance();
  int Run();
  int ExitInstance();

 private:
  void startCompanionEventThread();
  // Ends the thread and removes the event (before the frame it posts to goes).
  void stopCompanionEventThread();
  // SIGTERM and SIGINT run the quit path without a question; main takes
  // the signals before any thread starts.
  void startControlSignalThread();
  // Tells the thread to end; joinControlSignalThread then waits for it.
  void askControlSignalThreadToEnd();
  void joinControlSignalThread();
  // On the UI thread: the quit request of a signal.
  void requestQuit();

  QApplication application_;
  QtMessageBoxes boxes_;
  settings::SettingsStore userSettings_;
  settings::SettingsStore machineSettings_;
  std::unique_ptr<Profile> profile_;
  platform::InstanceLock instance_;
  platform::RealClock clock_;
  LocalInventorySource inventory_;
  SystemTimeZoneSetter zoneSetter_;
  LinkSettings link_;
  std::unique_ptr<CMainFrame> frame_;
  std::unique_ptr<ServerLink> serverLink_;
  std::unique_ptr<DiscoveryThread> discovery_;
  std::unique_ptr<MessageSocketListener> listener_;
  CompanionEventThread companion_;
  std::thread controlSignals_;
  // Set on the UI thread once the program is to end.
  bool quitRequested_ = false;
  CDisplayEventsAtEnd displayEventsAtEnd_;
  CIdlePixmapCache idlePixmapCache_;
};

}  // namespace quorix::client

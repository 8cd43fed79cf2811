// Everything one server shares between its threads, in one object: where it
// listens, its ready and stopping marks, its clock, its settings and logs,
// the system list, the locks of its shared files, the busy marks of its two
// note stores, the notes being relayed, and the services it reaches the
// world through (name look-ups, the note poster, the mailers, the network
// walk, the message boxes and the tray).
//
// The program builds one context before its start-up, which hands it to
// every part: the request servers, the handlers, the relay, the machine
// database, the licence table, the timers and the threads. None of the
// server's own state lives outside it, so a test builds a context of its
// own, puts fakes in place of the services it must not use for real, and
// runs any part of the server against it.
//
// Invariants:
//   - the endpoints, the clock, the relay settings and the services are set
//     before the context is handed to a part that serves the network, and
//     stay as they are while any thread uses them;
//   - the settings, the marks, the system list and the stores are shared
//     between threads, each behind its own lock (or atomic);
//   - the context outlives every thread it is handed to.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <shared_mutex>

#include "Platform/time/clock.h"
#include "Platform/desktop/message_box.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/config/server_settings.h"
#include "Server/Windows/QuorixServer/core/exec_list.h"
#include "Server/Windows/QuorixServer/core/server_runtime.h"
#include "Server/Windows/QuorixServer/licences/alert_mail.h"
#include "Server/Windows/QuorixServer/licences/login_throttle.h"
#include "Server/Windows/QuorixServer/licences/local_mail.h"
#include "Server/Windows/QuorixServer/machines/bare_inventory_answers.h"
#include "Server/Windows/QuorixServer/machines/host_lookup.h"
#include "Server/Windows/QuorixServer/machines/network_discovery.h"
#include "Server/Windows/QuorixServer/machines/system_list.h"
#include "Server/Windows/QuorixServer/relay/delivery_lanes.h"
#include "Server/Windows/QuorixServer/relay/forwarding_passes.h"
#include "Server/Windows/QuorixServer/relay/note_relay.h"
#include "Server/Windows/QuorixServer/relay/notes_in_flight.h"
#include "Server/Windows/QuorixServer/relay/posted_note.h"
#include "Server/Windows/QuorixServer/relay/relay_settings.h"
#include "Server/Windows/QuorixServer/relay/silent_pcs.h"
#include "Server/Windows/QuorixServer/relay/unique_number.h"
#include "Server/Windows/QuorixServer/relay/unsent_state.h"

namespace quorix::platform {
class InstanceLock;
}

namespace quorix::server {

class TrayIcon;
class TimerHost;

// The locks of the shared files and lists, each waited for without a
// time-out. A thread that holds one may take it again.
struct ServerLocks {
  std::recursive_mutex notes;            // the notes being relayed, and their bodies in the store folder
  // The relays that delete the bodies of notes that left hold it shared, a
  // change of the server's folder alone: a deletion (which a disk that
  // discards freed blocks makes slow) never holds up the notes arriving.
  std::shared_mutex bodyRemovals;
  std::recursive_mutex machineDatabase;  // the machine record files
  std::recursive_mutex password;         // the password file
  std::recursive_mutex alerts;           // the alert settings file
  std::recursive_mutex softwareInfo;     // the licence table
  std::recursive_mutex execList;         // the copy-and-execute order list and its walk
};

// The busy marks of the two note stores, each held from the moment its
// store is opened until it is released.
struct StoreMarks {
  std::mutex unsent;    // UnSentMsg, through a whole forwarding pass
  std::mutex receipts;  // UnSentAck
};

struct ServerContext {
  // The protocol's endpoints, the real clock and the real services; the
  // settings stay empty until InitializeData.
  ServerContext();
  // Stops the relay's work, as stopRelayWork, before any member goes.
  ~ServerContext();
  ServerContext(const ServerContext&) = delete;
  ServerContext& operator=(const ServerContext&) = delete;

  ServerEndpoints endpoints;
  ServerState state;
  // The clock the server reads (and broadcasts) its time from; never null.
  const platform::Clock* clock = &realClock_;

  SettingsStore settings;
  ServerLogs logs;

  SystemList systems;
  ServerLocks locks;
  StoreMarks stores;

  // What the notes on their way hold beyond the store, per peer address:
  // set aside before a note's body is read, given back when its relay ends
  // (so declared before the notes, which give theirs back as they go).
  NotesInFlight notesInFlight;
  // The notes being relayed; entered and left under locks.notes.
  MessageQueue notes;
  // The PCs that did not answer a delivery in time.
  SilentPcs silentPcs;
  // The order of what goes to each PC's message socket, and the forwarding
  // passes of the undelivered-note store running or waiting, per PC.
  DeliveryLanes deliveryLanes;
  ForwardingPasses forwardingPasses;
  // What the undelivered-note store holds, in memory, and the passes that
  // announcements asked for (which use the lanes and the passes above).
  UnsentStoreState unsentStore;
  // Wrong logins per peer address, whose answers are slowed down.
  LoginThrottle loginThrottle;
  // The PCs that answered an inventory poll without an inventory, each
  // named in error.log once.
  BareInventoryAnswers bareInventories;
  // The copy-and-execute orders, used under locks.execList.
  ExecOrderList execOrders;
  // The numbers that name body files and store streams.
  UniqueNumbers uniqueNumbers;
  // The server machine's own IPv4 address (host byte order), which receipts
  // and alerts are posted to; set by the alert thread before its first check.
  std::atomic<std::uint32_t> serverAddressForNotes{0};

  // How the relay reaches the recipients' message sockets.
  RelaySettings relay;
  // Name and address look-ups of the system list and the note stores.
  HostLookup hosts;
  // Posts receipts and licence alerts to a server's request port.
  NotePoster notePoster;
  // The two ways an alert mail goes out, and the local mail program.
  AlertMailSenders mail;
  LocalMailer localMailer;
  // The discovery thread's network walk, pings and polls.
  DiscoveryServices discovery;

  // Where message boxes go; the headless presenter unless replaced.
  platform::MessageBoxPresenter* boxes = &headlessBoxes_;
  // Ends what works on the context apart from the core's own threads: the
  // server stops (every wait of a delivery ends), the forwarding passes end
  // (those queued are dropped), then the deliveries (the lanes' threads are
  // joined; a delivery still queued is dropped, its note kept in the store
  // for its PC). Final; safe more than once.
  void stopRelayWork();

  // Boxes that return only once they are answered, from any thread: the
  // reason a start-up cannot go on. Null: boxes.
  platform::MessageBoxPresenter* answeredBoxes = nullptr;
  // The tray the start-up and the Exit sequence change; null: none.
  TrayIcon* tray = nullptr;
  // The tray window's timers; null: the core runs the timers on a thread.
  TimerHost* timers = nullptr;
  // The single-instance lock a fatal end and the Exit sequence drop; null: none.
  platform::InstanceLock* instanceLock = nullptr;
  // Held by the first fatal end for good: a second one waits for the first
  // to end the process, so that one box tells why.
  std::mutex fatalEnd;

 private:
  platform::RealClock realClock_;
  platform::HeadlessMessageBoxes headlessBoxes_;

 public:
  // The thread of the hourly walk of execOrders. Declared last, so that the
  // context's end waits for a running walk before anything it uses goes.
  ExecWalker execWalker;
};

}  // namespace quorix::server

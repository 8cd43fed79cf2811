// The client's message socket: a listener on TCP 6504 that serves every
// connection the server opens on a thread of its own. One request per
// connection, no reply ever:
//   MESSAGE            a note frame, handed to the note receiver
//   API_MESSAGE        a note frame as the note-sending library writes it, likewise
//   MESSAGE_ACK        u32 length + delivery report, handed to the UI
//   COPY_EXECUTE_APP   u32 length + copy-and-execute order, handed to the UI
//   BACKUP_REQUEST     nothing; the backup companion is started
// Everything here comes from the server. The two orders count only from the
// address of the server this client is connected to (its ServerLink); notes
// and delivery reports from the server's address, connected or not (a note
// the server delivers while the client's watchdog has run out is still
// its). From anywhere else nothing more is read, the connection is closed
// and the refusal logged ("Note from a.b.c.d refused: not the server").
// A note that arrives while no server is connected (the search, or after
// a server went) waits up to serverWait for its sender to be taken as the
// server: a server delivers the notes that waited for this PC as soon as it
// has answered the client's search.
// Every length is checked against a cap (and 0 refused) before anything is
// allocated, what a length announces takes memory only as its bytes
// arrive, every read has a deadline, and at most maxConnections are served
// at once (the next wait in the listener's queue), so a hostile or silent
// peer costs one handler thread for at most that long and never the
// listener or the client's memory.
//
// The listener never gives up: a failed set-up or accept is logged, waited
// out and retried.
//
// A note's connection is closed in order only once the note is filed (its
// folder synced) or is one that can never be filed; until then it ends in
// a reset, whoever ends it: a note that could not be filed (a full disk,
// an I/O error, the client ending, a kill or a crash) is dropped that way,
// and the server, which counts a note delivered only when the connection
// closes in order, keeps it and delivers it again.
//
// Stopping waits on no peer: every connection being served stops
// receiving, so what its handler waits for (bytes, or its sender becoming
// the server) ends at once and a note not yet whole is not filed (and its
// connection reset); a handler that has its note whole files it first. The
// stop then waits for the handlers only as long as it is told.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "Client/Quorix/link/server_link.h"
#include "Client/Quorix/link/server_trust.h"
#include "Platform/network/socket.h"
#include "Platform/network/wake_signal.h"

namespace quorix::client {

// Largest copy-and-execute order a peer may announce; a delivery report's
// cap is kMaxDeliveryReportLength (Common/note_frame.h).
inline constexpr std::uint32_t kMaxRemoteInstallOrder = 0xFFFF;

// What the handlers hand over. deliveryReport and remoteInstall run on the
// handler thread after the connection is closed; their implementation posts
// the bytes to the UI thread.
class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void deliveryReport(std::vector<std::uint8_t> payload) = 0;
  virtual void remoteInstall(std::vector<std::uint8_t> payload) = 0;
  virtual void backupRequested() = 0;
};

// Reads one note frame from the connection and files it (the post
// office's job). Returns true when the note is done with: filed, held
// already, or one that can never be filed; false when it was not filed
// (not read whole, not written, the client ending), so that the server
// delivers it again. ReceiveNote reads a frame as
// the server forwards notes (MESSAGE); ReceiveLibraryNote one as the
// note-sending library posts them (API_MESSAGE: the envelope in the
// sender's form and a closing word), which a client files all the same.
class NoteReceiver {
 public:
  virtual ~NoteReceiver() = default;
  virtual bool ReceiveNote(const platform::Socket& socket, std::chrono::milliseconds timeout) = 0;
  virtual bool ReceiveLibraryNote(const platform::Socket&, std::chrono::milliseconds) { return false; }
};

struct MessageSocketConfig {
  std::uint32_t bindAddress = 0;  // INADDR_ANY
  std::uint16_t port = 6504;      // 0 picks one (tests)
  std::chrono::milliseconds receiveTimeout{30'000};
  std::chrono::milliseconds retryDelay{5'000};
  int maxConnections = 32;  // served at once
  std::chrono::milliseconds serverWait{10'000};
};

class MessageSocketListener {
 public:
  // server: the link whose server may send notes and give orders; without
  // one every note and order is refused.
  MessageSocketListener(MessageSocketConfig config, MessageSink& sink, NoteReceiver& notes,
                        const ServerLink* server = nullptr);
  ~MessageSocketListener();
  MessageSocketListener(const MessageSocketListener&) = delete;
  MessageSocketListener& operator=(const MessageSocketListener&) = delete;

  void start();
  // Stops accepting, wakes every handler (above) and waits up to `wait` for
  // them to end (a negative wait: until they have). True when none is left;
  // false leaves those still running on the sink and the note receiver, which
  // must then outlive them (the program ends without taking them apart).
  bool stop(std::chrono::milliseconds wait = std::chrono::milliseconds(-1));
  // The bound port once listening, else 0; waits up to `wait` for it.
  std::uint16_t boundPort(std::chrono::milliseconds wait = std::chrono::milliseconds(0)) const;
  // Connections being served now.
  int handlersRunning() const;

  // Serves one accepted connection from peerAddress (host order); what each
  // handler thread runs. The connection is closed through endConnection.
  void MessageSocketHandler(platform::Socket& socket, std::uint32_t peerAddress);

 private:
  void run();
  bool openListening(platform::Socket& listener);
  bool waitRetry();
  // Waits until fewer than maxConnections are served; false when stopping.
  bool waitForFreeSlot();
  // Whether a request with this code may come from peerAddress.
  bool fromTheServer(std::uint16_t code, std::uint32_t peerAddress) const;
  // Closes a connection being served (shut down first when asked), under
  // the lock and out of the list that stop shuts down, so that stop never
  // shuts down a descriptor that was closed and has been reused since.
  void endConnection(platform::Socket& socket, bool shutDownFirst);
  void endConnectionLocked(platform::Socket& socket, bool shutDownFirst);

  MessageSocketConfig config_;
  MessageSink& sink_;
  NoteReceiver& notes_;
  const ServerLink* server_;
  RefusalLog refusals_;
  platform::WakeSignal wake_;
  std::thread thread_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::uint16_t boundPort_ = 0;
  int handlersRunning_ = 0;
  std::vector<int> connections_;  // descriptors of the connections being served
};

// Reads the u32 length and then the payload, refusing 0 and anything above
// cap; the payload grows as its bytes arrive. Returns false (and logs the
// matching text) when anything fails.
struct LengthPrefixedTexts {
  const char* receiveLength;
  const char* allocate;
  const char* receivePayload;
};
bool receiveLengthPrefixed(const platform::Socket& socket, std::uint32_t cap, std::chrono::milliseconds timeout,
                           const LengthPrefixedTexts& texts, std::vector<std::uint8_t>& out);

}  // namespace quorix::client

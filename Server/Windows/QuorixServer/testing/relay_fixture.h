// What the relay's tests share: test PCs' message sockets, decoders of what
// the server sends them, the bytes a sender writes, and an environment that
// runs the relay inside the test process on 127.0.0.1 with a context of its
// own: a fake clock, fixed name look-ups and folders of its own.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Common/note_frame.h"
#include "Platform/time/clock.h"
#include "Platform/network/socket.h"
#include "Platform/testing/temp_folder.h"
#include "Platform/network/wake_signal.h"
#include "Server/Windows/QuorixServer/core/ip_address.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/relay/message_record.h"
#include "Server/Windows/QuorixServer/relay/receipt_notes.h"
#include "Server/Windows/QuorixServer/relay/relay_settings.h"

namespace quorix::server::testing {

using Bytes = std::vector<std::uint8_t>;

// A listening socket on local (port 0 picks one); invalid on failure.
platform::Socket openTestListener(platform::Ipv4Endpoint local);

// A test PC's message socket: accepts every connection and keeps all the
// bytes each one carried until the server closed it.
class MessageSocket {
 public:
  // Takes a listening socket (made in whatever network namespace the PC has).
  explicit MessageSocket(platform::Socket listener);
  ~MessageSocket();
  MessageSocket(const MessageSocket&) = delete;
  MessageSocket& operator=(const MessageSocket&) = delete;

  std::uint16_t port() const { return port_; }
  // Waits until at least count connections have ended; false when time ran out.
  bool waitForConnections(std::size_t count, std::chrono::milliseconds timeout) const;
  // received() gives the connections that have ended, in the order they
  // were accepted.
  // While held, connections are accepted and kept open but not read (a PC
  // that takes a connection and never what comes on it); release() reads
  // the held ones, in the order they came, and every later one at once.
  void hold();
  void release();
  // Waits until at least count connections have been accepted.
  bool waitForAccepted(std::size_t count, std::chrono::milliseconds timeout) const;
  std::vector<Bytes> received() const;
  // Connections ended so far (clear() does not reset it).
  std::size_t connections() const;
  // Connections accepted so far.
  std::size_t accepted() const;
  // Forgets the bytes received so far (long runs keep only the counts).
  void clear();
  void stop();

 private:
  void acceptLoop();
  // Reads one connection to its end on a thread of its own; index is its
  // place in the order of acceptance.
  void startReader(platform::Socket connection, std::size_t index);

  platform::Socket listener_;
  std::uint16_t port_ = 0;
  platform::WakeSignal wake_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::map<std::size_t, Bytes> received_;  // by order of acceptance
  std::size_t connections_ = 0;
  std::size_t accepted_ = 0;
  bool holding_ = false;
  std::vector<std::pair<platform::Socket, std::size_t>> held_;
  std::size_t activeReaders_ = 0;  // detached reader threads still running
  std::thread acceptor_;
};

// A note as the server sends it to a recipient (server's envelope, no closing word).
struct DeliveredNote {
  std::uint32_t noteId = 0;
  NoteEnvelope envelope;
  Bytes header;
  Bytes body;
};
bool decodeDeliveredNote(const Bytes& bytes, DeliveredNote& out);
// A MESSAGE_ACK: code, u32 length, report.
bool decodeAck(const Bytes& bytes, DeliveryReport& out);

// What a sender writes after connecting: the code, then the frame in the
// sender's form with its closing word.
Bytes senderBytes(std::uint16_t code, const NoteFrame& frame);
// A note from sender to the lists, with a header and body of its own.
NoteFrame makeNote(std::uint32_t noteId, const std::string& sender, const std::string& to, const Bytes& body,
                   std::uint16_t version = kClientNoteVersion, const std::string& cc = "",
                   const std::string& third = "");
// n bytes of a pattern that differs per seed and per position.
Bytes patternBytes(std::size_t n, unsigned seed);
// The start of a frame as a sender writes it: code, note id 1 and the three
// block lengths as given (for frames that lie about them).
Bytes frameHead(std::uint16_t code, std::uint32_t envelopeLength, std::uint32_t headerLength,
                std::uint32_t bodyLength);
// The names in a folder, sorted; none when it cannot be read.
std::vector<std::string> folderEntries(const std::string& folder);
// The numbered body files in a store folder, sorted.
std::vector<std::string> bodyFileNames(const std::string& folder);

// The notes of the undelivered-note store in the folder, in the store's
// order; none when there is no store. ok is false when the store exists but
// it, or one of its records, cannot be read.
std::vector<MessageRecord> readStoredNotes(const std::string& unsentFolder, bool& ok);

// One connection to the server side: what the test sends goes over
// loopback, and ServeMessage reads it on a thread of its own, as a request
// thread does after the code.
class ServedNote {
 public:
  // The note comes from the address from (127.0.0.1 when none). A
  // connection that cannot be made is done at once, and takes no bytes.
  explicit ServedNote(ServerContext& context, IpAddress from = {});
  ~ServedNote();
  ServedNote(const ServedNote&) = delete;
  ServedNote& operator=(const ServedNote&) = delete;

  // Sends the bytes after the code (a sender's frame), on a thread of its
  // own when they may not all fit the connection's buffers. False when
  // they did not all go.
  bool send(const Bytes& bytes);
  void close();
  bool done() const;
  bool waitDone(std::chrono::milliseconds timeout) const;

 private:
  platform::Socket client_;
  std::thread server_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool done_ = false;
};

// A note served as a request thread serves it, its sender's bytes (after
// the code) sent on a thread of their own, as they may not all fit the
// connection's buffers.
struct SentNote {
  SentNote(ServerContext& context, const NoteFrame& frame, IpAddress from = {});
  ~SentNote();
  ServedNote served;
  std::thread sender;
};

// Larger than a loopback connection's buffers take: a delivery of it waits
// until its PC reads.
inline constexpr std::size_t kBufferFillingBody = 24u << 20;

// The notes the context is relaying now.
std::size_t notesBeingRelayed(ServerContext& context);

// Test PCs with made-up addresses (10.0.0.2 and up) that a server's
// look-ups name both ways and its system list holds. A running PC's message
// socket is a listener on 127.0.0.1 and the relay delivers there; a stopped
// PC's connections are refused. Installs the look-ups and the relay settings
// (with relay's pauses and time-outs) in the context, which must outlive
// the PCs, and puts back the ones it found there when destroyed.
class TestPcs {
 public:
  TestPcs(ServerContext& context, const RelaySettings& relay);
  ~TestPcs();
  TestPcs(const TestPcs&) = delete;
  TestPcs& operator=(const TestPcs&) = delete;

  // A PC whose client runs: listed, named both ways, with a message socket.
  MessageSocket& addRunningPc(const std::string& name);
  // A PC that is listed and named but whose message socket refuses.
  void addStoppedPc(const std::string& name);
  // Starts the client of a PC added stopped, on a listener of its own when given.
  MessageSocket& startPc(const std::string& name, platform::Socket listener = {});
  IpAddress addressOf(const std::string& name) const;
  MessageSocket& socketOf(const std::string& name);

 private:
  struct Pc {
    IpAddress address;
    std::unique_ptr<MessageSocket> socket;
  };

  ServerContext& context_;
  HostLookup previousHosts_;
  RelaySettings previousRelay_;
  platform::Socket refusing_;  // bound, never listening: connections to it are refused
  std::uint16_t refusingPort_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, Pc> pcs_;
  std::uint32_t nextAddress_ = 0x0A000002;  // 10.0.0.2 and up: never reached, only mapped
};

// The context a RelayEnvironment owns, made before its test PCs.
struct OwnedContext {
  ServerContext ownedContext;
};

// The relay in this process, on a context of its own: test PCs, the
// server's folders in a temporary folder, a fake clock, receipts captured
// instead of posted, no pauses. The server's datagrams (polls, broadcasts)
// all go to a socket of the environment on 127.0.0.1.
class RelayEnvironment : private OwnedContext, public TestPcs {
 public:
  explicit RelayEnvironment(std::time_t now = 1'796'000'000);
  ~RelayEnvironment();

  ServerContext& context() { return ownedContext; }
  platform::FakeClock& clock() { return clock_; }
  const std::string& folder() const { return folder_.path(); }
  // The server's folder (quorixdb): in the temporary folder unless moved.
  const std::string& serverFolder() const { return serverFolder_; }
  std::string unsentFolderPath() const;
  std::string errorLog() const;
  // Moves the server's folder (its db, log and UnSentMsg) to folder, made
  // when missing: a folder on a file system of its own, say.
  void useServerFolder(const std::string& folder);

  // Receipts handed to the note-sending library; failReceipts makes them fail.
  std::vector<ReceiptNote> receipts() const;
  void failReceipts(bool fail);
  // From now on every note the server posts (receipts, notices) is also
  // relayed, as the note-sending library's API_MESSAGE from the server's
  // own address (which becomes the context's address for its notes), on a
  // thread of its own that the post waits for: it reaches its recipient
  // through the relay and the store like any program's note.
  void relayPostedNotes(IpAddress serverAddress);

  // Relays one note as a request thread would: the bytes after the 2-byte
  // code go over a loopback connection (closed after them) and
  // ProcessMessage reads them with this message kind, as if they came from
  // the address from (127.0.0.1 when none). Its result, once the note's
  // relay has ended (every delivery done, its report sent), or, unless
  // untilRelayed, once the request has.
  int relay(const Bytes& bytes, int messageKind = 1, IpAddress from = {}, bool untilRelayed = true);

 private:
  quorix::testing::TempFolder folder_;
  std::string serverFolder_;
  platform::FakeClock clock_;
  platform::Socket datagramSink_;  // where the server's datagrams go instead of the LAN
  mutable std::mutex mutex_;
  std::vector<ReceiptNote> receipts_;
  bool failReceipts_ = false;
  IpAddress postedNotesFrom_;  // none: posted notes are only captured
};

}  // namespace quorix::server::testing

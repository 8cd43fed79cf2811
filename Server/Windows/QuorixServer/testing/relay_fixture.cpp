#include "Server/Windows/QuorixServer/testing/relay_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/network/datagram.h"
#include "Platform/files/folder_list.h"
#include "Platform/files/file_io.h"
#include "Platform/files/paths.h"
#include "Platform/network/tcp_listener.h"
#include "Platform/network/tcp_stream.h"
#include "Platform/compound/compound.h"
#include "Server/Windows/QuorixServer/machines/host_lookup.h"
#include "Server/Windows/QuorixServer/relay/note_relay.h"
#include "Server/Windows/QuorixServer/relay/relay_settings.h"
#include "Server/Windows/QuorixServer/relay/store_streams.h"
#include "Server/Windows/QuorixServer/relay/unsent_folder.h"
#include "Server/Windows/QuorixServer/relay/unsent_records.h"
#include "Server/Windows/QuorixServer/config/server_settings.h"
#include "Server/Windows/QuorixServer/machines/system_list.h"
#include "Server/Windows/QuorixServer/requests/request_handlers.h"
#include "Server/Windows/QuorixServer/requests/tcp_request.h"
#include "Server/Windows/QuorixServer/testing/loopback_server.h"

namespace quorix::server::testing {

using namespace std::chrono_literals;

platform::Socket openTestListener(platform::Ipv4Endpoint local) {
  platform::Socket listener;
  if (!platform::openListener(local, 1024, listener).ok()) return {};
  return listener;
}

MessageSocket::MessageSocket(platform::Socket listener) : listener_(std::move(listener)) {
  platform::Ipv4Endpoint local;
  if (listener_.valid() && platform::localEndpoint(listener_, local).ok()) port_ = local.port;
  acceptor_ = std::thread([this] { acceptLoop(); });
}

MessageSocket::~MessageSocket() { stop(); }

void MessageSocket::stop() {
  wake_.raise();
  if (acceptor_.joinable()) acceptor_.join();
  // Every reader sees the raised signal and ends within its wait.
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return activeReaders_ == 0; });
}

void MessageSocket::acceptLoop() {
  while (listener_.valid()) {
    const platform::WaitOutcome outcome = platform::waitReadable(listener_.fd(), &wake_, -1ms);
    if (outcome != platform::WaitOutcome::Readable) return;
    // Every connection waiting now, so that a fast sender never finds the queue full.
    platform::Socket connection;
    platform::Ipv4Endpoint peer;
    int error = 0;
    while (platform::acceptConnection(listener_, connection, peer, error) == platform::AcceptCode::Accepted) {
      std::size_t index = 0;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        index = accepted_++;
        changed_.notify_all();
        if (holding_) {
          held_.emplace_back(std::move(connection), index);
          continue;
        }
      }
      startReader(std::move(connection), index);
    }
  }
}

void MessageSocket::hold() {
  std::lock_guard<std::mutex> lock(mutex_);
  holding_ = true;
}

void MessageSocket::release() {
  std::vector<std::pair<platform::Socket, std::size_t>> held;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    holding_ = false;
    held.swap(held_);
  }
  for (auto& [connection, index] : held) startReader(std::move(connection), index);
}

bool MessageSocket::waitForAccepted(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return accepted_ >= count; });
}

void MessageSocket::startReader(platform::Socket connection, std::size_t index) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++activeReaders_;
  }
  std::thread([this, index, socket = std::move(connection)]() mutable {
    Bytes bytes;
    std::uint8_t chunk[65536];
    for (;;) {
      if (platform::waitReadable(socket.fd(), &wake_, 10'000ms) != platform::WaitOutcome::Readable) break;
      const ssize_t n = ::recv(socket.fd(), chunk, sizeof chunk, 0);
      if (n <= 0) break;
      bytes.insert(bytes.end(), chunk, chunk + n);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    ++connections_;
    received_[index] = std::move(bytes);
    --activeReaders_;
    // Under the lock: once stop() sees no reader left, none touches this object again.
    changed_.notify_all();
  }).detach();
}

bool MessageSocket::waitForConnections(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return connections_ >= count; });
}

std::size_t MessageSocket::connections() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return connections_;
}

std::size_t MessageSocket::accepted() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return accepted_;
}

void MessageSocket::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  received_.clear();
}

std::vector<Bytes> MessageSocket::received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<Bytes> all;
  all.reserve(received_.size());
  for (const auto& [index, bytes] : received_) all.push_back(bytes);
  return all;
}

bool decodeDeliveredNote(const Bytes& bytes, DeliveredNote& out) {
  if (bytes.size() < 2 + kNoteFramePrefixSize || loadU16(bytes.data()) != MESSAGE) return false;
  std::uint8_t raw[kNoteFramePrefixSize];
  std::copy_n(bytes.begin() + 2, kNoteFramePrefixSize, raw);
  NoteFramePrefix prefix;
  if (decodeNoteFramePrefix(raw, prefix) != DecodeError::None) return false;
  ByteReader reader(bytes.data() + 2 + kNoteFramePrefixSize, bytes.size() - 2 - kNoteFramePrefixSize);
  Bytes envelope;
  DeliveredNote note;
  note.noteId = prefix.noteId;
  if (reader.readBytes(prefix.envelopeLength, envelope) != DecodeError::None ||
      reader.readBytes(prefix.headerLength, note.header) != DecodeError::None ||
      reader.readBytes(prefix.bodyLength, note.body) != DecodeError::None || !reader.atEnd()) {
    return false;
  }
  if (decodeNoteEnvelope(envelope, EnvelopeByteOrder::ServerForm, note.envelope) != DecodeError::None) return false;
  out = std::move(note);
  return true;
}

bool decodeAck(const Bytes& bytes, DeliveryReport& out) {
  if (bytes.size() < 6 || loadU16(bytes.data()) != MESSAGE_ACK) return false;
  const std::uint32_t length = loadU32(bytes.data() + 2);
  if (bytes.size() != 6 + std::size_t{length}) return false;
  return decodeDeliveryReport(Bytes(bytes.begin() + 6, bytes.end()), out) == DecodeError::None;
}

Bytes senderBytes(std::uint16_t code, const NoteFrame& frame) {
  ByteWriter out;
  out.writeU16(code);
  if (!encodeNoteFrame(frame, EnvelopeByteOrder::SenderForm, true, out)) return {};
  return out.take();
}

NoteFrame makeNote(std::uint32_t noteId, const std::string& sender, const std::string& to, const Bytes& body,
                   std::uint16_t version, const std::string& cc, const std::string& third) {
  NoteFrame frame;
  frame.noteId = noteId;
  frame.envelope.version = version;
  frame.envelope.sender = sender;
  frame.envelope.to = to;
  frame.envelope.cc = cc;
  frame.envelope.third = third;
  frame.header = patternBytes(61, noteId + 7);
  frame.body = body;
  return frame;
}

Bytes patternBytes(std::size_t n, unsigned seed) {
  Bytes bytes(n);
  std::uint32_t state = seed * 2654435761u + 1;
  for (std::size_t i = 0; i < n; ++i) {
    state = state * 1103515245u + 12345u;
    bytes[i] = static_cast<std::uint8_t>(state >> 16);
  }
  return bytes;
}

Bytes frameHead(std::uint16_t code, std::uint32_t envelopeLength, std::uint32_t headerLength,
                std::uint32_t bodyLength) {
  ByteWriter out;
  out.writeU16(code);
  out.writeU32(1);
  out.writeU32(envelopeLength);
  out.writeU32(headerLength);
  out.writeU32(bodyLength);
  return out.take();
}

std::vector<std::string> folderEntries(const std::string& folder) {
  std::vector<std::string> names;
  (void)platform::listFolderNames(folder, names);  // a folder that cannot be listed has no entries
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> bodyFileNames(const std::string& folder) {
  std::vector<std::string> names = folderEntries(folder);
  std::erase_if(names, [](const std::string& name) { return !isBodyFileName(name); });
  return names;
}

ServedNote::ServedNote(ServerContext& context, IpAddress from) {
  platform::Socket listener = openTestListener({platform::kLoopbackAddress, 0});
  platform::Ipv4Endpoint local;
  if (!listener.valid() || !platform::localEndpoint(listener, local).ok() ||
      !platform::connectTcp(local, 2000ms, client_).ok() ||
      platform::waitReadable(listener.fd(), nullptr, 5000ms) != platform::WaitOutcome::Readable) {
    client_ = {};
    done_ = true;
    return;
  }
  platform::Socket accepted;
  platform::Ipv4Endpoint peer;
  int error = 0;
  if (platform::acceptConnection(listener, accepted, peer, error) != platform::AcceptCode::Accepted) {
    client_ = {};
    done_ = true;
    return;
  }
  server_ = std::thread([this, &context, socket = std::move(accepted), peer, from]() mutable {
    TcpRequest request(std::move(socket), from.isNone() ? peer.address : from.hostOrder(), 20'000ms);
    ServeMessage(context, request);
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
    changed_.notify_all();
  });
}

ServedNote::~ServedNote() {
  client_.shutdownAndClose();
  if (server_.joinable()) server_.join();
}

SentNote::SentNote(ServerContext& context, const NoteFrame& frame, IpAddress from) : served(context, from) {
  Bytes bytes = senderBytes(MESSAGE, frame);
  bytes.erase(bytes.begin(), bytes.begin() + 2);  // the request thread has read the code
  sender = std::thread([this, bytes = std::move(bytes)] { (void)served.send(bytes); });
}

SentNote::~SentNote() {
  if (sender.joinable()) sender.join();
}

std::size_t notesBeingRelayed(ServerContext& context) {
  std::lock_guard<std::recursive_mutex> lock(context.locks.notes);
  return context.notes.size();
}

bool ServedNote::send(const Bytes& bytes) {
  return client_.valid() && platform::sendAll(client_, bytes.data(), bytes.size(), 20'000ms).ok();
}

void ServedNote::close() { client_.shutdownAndClose(); }

bool ServedNote::done() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return done_;
}

bool ServedNote::waitDone(std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, timeout, [this] { return done_; });
}

TestPcs::TestPcs(ServerContext& context, const RelaySettings& relay)
    : context_(context), previousHosts_(context.hosts), previousRelay_(context.relay) {
  if (platform::openTcpSocket(refusing_).ok() && platform::bindSocket(refusing_, {platform::kLoopbackAddress, 0}).ok()) {
    platform::Ipv4Endpoint local;
    if (platform::localEndpoint(refusing_, local).ok()) refusingPort_ = local.port;
  }
  RelaySettings settings = relay;
  settings.messageEndpoint = [this](IpAddress address) -> platform::Ipv4Endpoint {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [name, pc] : pcs_) {
      if (pc.address == address && pc.socket) return {platform::kLoopbackAddress, pc.socket->port()};
    }
    return {platform::kLoopbackAddress, refusingPort_};
  };
  context_.relay = settings;

  HostLookup lookup;
  lookup.byAddress = [this](IpAddress address, std::string& name, std::vector<IpAddress>& addresses) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [pcName, pc] : pcs_) {
      if (pc.address == address) {
        name = pcName;
        addresses = {address};
        return platform::LookupStatus{};
      }
    }
    return platform::LookupStatus{platform::LookupCode::NotFound, 0};
  };
  lookup.byName = [this](const std::string& name, IpAddress& address) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = pcs_.find(LowerCaseName(name));
    if (found == pcs_.end()) return platform::LookupStatus{platform::LookupCode::NotFound, 0};
    address = found->second.address;
    return platform::LookupStatus{};
  };
  context_.hosts = lookup;
}

TestPcs::~TestPcs() {
  for (auto& [name, pc] : pcs_) {
    if (pc.socket) pc.socket->stop();
  }
  context_.hosts = previousHosts_;
  context_.relay = previousRelay_;
}

MessageSocket& TestPcs::addRunningPc(const std::string& name) {
  addStoppedPc(name);
  return startPc(name);
}

void TestPcs::addStoppedPc(const std::string& name) {
  IpAddress address;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    address = IpAddress::fromHostOrder(nextAddress_++);
    pcs_[LowerCaseName(name)].address = address;
  }
  InsertToSystemList(context_, name, {address}, CLIENT_ALIVE);
}

MessageSocket& TestPcs::startPc(const std::string& name, platform::Socket listener) {
  if (!listener.valid()) listener = openTestListener({platform::kLoopbackAddress, 0});
  auto socket = std::make_unique<MessageSocket>(std::move(listener));
  std::lock_guard<std::mutex> lock(mutex_);
  Pc& pc = pcs_[LowerCaseName(name)];
  pc.socket = std::move(socket);
  return *pc.socket;
}

IpAddress TestPcs::addressOf(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = pcs_.find(LowerCaseName(name));
  return found == pcs_.end() ? IpAddress{} : found->second.address;
}

MessageSocket& TestPcs::socketOf(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  return *pcs_.at(LowerCaseName(name)).socket;
}

namespace {

RelaySettings immediateRelay() {
  RelaySettings relay;
  relay.beforeAttempt = 0ms;
  relay.beforeReport = 0ms;
  relay.connectTimeout = 2000ms;
  relay.sendTimeout = 5000ms;
  return relay;
}

}  // namespace

RelayEnvironment::RelayEnvironment(std::time_t now)
    : TestPcs(ownedContext, immediateRelay()),
      serverFolder_(platform::joinPath(folder_.path(), "quorixdb")),
      clock_(now, 0, TimeZoneInformation{}) {
  ServerContext& context = ownedContext;
  useServerFolder(serverFolder_);
  context.clock = &clock_;
  context.state.markReady();
  context.state.markFirstDiscoveryPassEnded();

  std::uint16_t sink = 0;
  if (openLoopbackClientPort(datagramSink_, sink)) context.endpoints = loopbackEndpoints(sink);
  context.notePoster = [this](IpAddress, const ReceiptNote& note) {
    IpAddress from;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (failReceipts_) return -4;
      receipts_.push_back(note);
      from = postedNotesFrom_;
    }
    if (from.isNone()) return 0;
    // As the note-sending library posts it: API_MESSAGE, note id 0.
    NoteFrame frame = makeNote(0, "qxserver", note.to, Bytes(note.text.begin(), note.text.end()));
    frame.header = Bytes(note.subject.begin(), note.subject.end());
    const Bytes bytes = senderBytes(API_MESSAGE, frame);
    // Taken up as the request server takes it: the post returns once the
    // note is kept, not once it is delivered.
    std::thread poster([this, &bytes, from] { (void)relay(bytes, kMessageKindApi, from, false); });
    poster.join();
    return 0;
  };
}

void RelayEnvironment::useServerFolder(const std::string& folder) {
  serverFolder_ = folder;
  ownedContext.settings.update([&](ServerSettings& s) {
    s.quorixdatabasePath = folder;
    s.databasePath = platform::joinPath(folder, "db") + "/";
    s.logPath = platform::joinPath(folder, "log") + "/";
  });
  const ServerSettings settings = ownedContext.settings.current();
  platform::makeFolders(settings.databasePath);
  platform::makeFolders(settings.logPath);
}

void RelayEnvironment::relayPostedNotes(IpAddress serverAddress) {
  ownedContext.serverAddressForNotes.store(serverAddress.hostOrder());
  std::lock_guard<std::mutex> lock(mutex_);
  postedNotesFrom_ = serverAddress;
}

RelayEnvironment::~RelayEnvironment() = default;

std::string RelayEnvironment::unsentFolderPath() const { return platform::joinPath(serverFolder_, "UnSentMsg"); }

std::string RelayEnvironment::errorLog() const {
  std::ifstream in(platform::joinPath(platform::joinPath(serverFolder_, "log"), "error.log"));
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<ReceiptNote> RelayEnvironment::receipts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return receipts_;
}

void RelayEnvironment::failReceipts(bool fail) {
  std::lock_guard<std::mutex> lock(mutex_);
  failReceipts_ = fail;
}

int RelayEnvironment::relay(const Bytes& bytes, int messageKind, IpAddress from, bool untilRelayed) {
  platform::Socket listener = openTestListener({platform::kLoopbackAddress, 0});
  platform::Ipv4Endpoint local;
  if (!listener.valid() || !platform::localEndpoint(listener, local).ok()) return -1;
  platform::Socket client;
  if (!platform::connectTcp(local, 2000ms, client).ok()) return -1;
  if (platform::waitReadable(listener.fd(), nullptr, 2000ms) != platform::WaitOutcome::Readable) return -1;
  platform::Socket accepted;
  platform::Ipv4Endpoint peer;
  int error = 0;
  if (platform::acceptConnection(listener, accepted, peer, error) != platform::AcceptCode::Accepted) return -1;
  // The request server has read the code; the relay reads what follows it.
  const std::size_t skip = std::min<std::size_t>(2, bytes.size());
  std::thread sender([&client, &bytes, skip] {
    (void)platform::sendAll(client, bytes.data() + skip, bytes.size() - skip, 10'000ms);
    ::shutdown(client.fd(), SHUT_WR);
  });
  int result = -1;
  std::shared_ptr<RelayEnd> end;
  {
    TcpRequest request(std::move(accepted), from.isNone() ? peer.address : from.hostOrder(), 2000ms);
    result = ProcessMessage(ownedContext, request, messageKind, &end);
  }
  sender.join();
  if (untilRelayed && end) end->wait();
  return result;
}

std::vector<MessageRecord> readStoredNotes(const std::string& unsentFolder, bool& ok) {
  std::vector<MessageRecord> notes;
  ok = true;
  compound::Storage store;
  const compound::Result opened =
      compound::openFile(platform::joinPath(unsentFolder, "UnSentMsg"), compound::Access::read, store);
  if (opened == compound::Result::fileNotFound) return notes;
  std::vector<compound::ElementInfo> elements;
  if (opened != compound::Result::ok || store.enumerate(elements) != compound::Result::ok) {
    ok = false;
    return notes;
  }
  for (const compound::ElementInfo& element : elements) {
    Bytes bytes;
    MessageRecord record;
    if (readWholeStream(store, element.name, element.size, bytes) != compound::Result::ok ||
        UnpackNoteRecord(record, bytes.data(), static_cast<std::uint32_t>(bytes.size())) != 1) {
      ok = false;
      continue;
    }
    notes.push_back(record);
  }
  return notes;
}

}  // namespace quorix::server::testing

#include "Server/Windows/QuorixServer/relay/note_delivery.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include "Common/byte_codec.h"
#include "Common/note_frame.h"
#include "Common/wire_codes.h"
#include "Platform/files/file_io.h"
#include "Platform/network/tcp_stream.h"
#include "Server/Windows/QuorixServer/core/fatal_exit.h"
#include "Server/Windows/QuorixServer/relay/note_reader.h"
#include "Server/Windows/QuorixServer/relay/relay_settings.h"
#include "Server/Windows/QuorixServer/relay/silent_pcs.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/machines/system_list.h"
#include "Server/Windows/QuorixServer/relay/unsent_folder.h"

namespace quorix::server {

namespace {

// Whether a failed connect means the PC did not answer: no answer within
// the time-out, or no route to it (nobody on the link has its address).
bool connectNotAnswered(const platform::NetStatus& status) {
  if (status.code == platform::NetCode::TimedOut) return true;
  return status.code == platform::NetCode::SystemError &&
         (status.error == ETIMEDOUT || status.error == EHOSTUNREACH || status.error == ENETUNREACH);
}

// The PC did not answer in time: marked silent, and logged once per mark.
void markNoAnswer(ServerContext& context, const char* function, const std::string& name, IpAddress address,
                  SilentPcs::Clock::time_point attemptBegan) {
  if (!context.silentPcs.markSilent(name, attemptBegan, SilentPcs::Clock::now())) return;
  WriteErrorLog(context, quotedFunction(function),
                "No answer in time: nothing more is sent to it until it announces itself",
                name + " " + address.dotted(), ETIMEDOUT);
}

// One delivery to a PC's message socket: its connection, the progress of
// what it has taken, and what the server's stop ends.
struct Delivery {
  explicit Delivery(const RelaySettings& settings)
      : progress({.silence = settings.sendTimeout,
                  .grace = settings.sendTimeout,
                  .slowestBytesPerSecond = settings.slowestDeliveryRate}) {}
  platform::Socket socket;
  IpAddress address;
  SilentPcs::Clock::time_point began = SilentPcs::Clock::now();
  platform::TransferProgress progress;
  std::shared_ptr<const platform::WakeSignal> stop;
};

// Opens a connection to the named PC's message socket and sends buffer.
// Delivered with the open connection; otherwise logged under function
// (except an unknown name when logUnknown is false).
DeliveryOutcome connectAndSend(ServerContext& context, const char* function, const std::string& name,
                               const std::vector<std::uint8_t>& buffer, bool logUnknown, Delivery& delivery) {
  delivery.address = FindSystemByName(context, name);
  if (delivery.address.isNone()) {
    if (logUnknown) WriteErrorLog(context, quotedFunction(function), "Can't get IP address for:", name, 0);
    return DeliveryOutcome::Failed;
  }
  if (context.silentPcs.isSilent(name)) {
    WriteErrorLog(context, quotedFunction(function),
                  "Not sent: the PC did not answer before and has not announced itself since",
                  name + " " + delivery.address.dotted(), ETIMEDOUT);
    return DeliveryOutcome::Silent;
  }
  const RelaySettings& settings = context.relay;
  delivery.stop = context.state.stopSignal();
  platform::Socket socket;
  const platform::NetStatus connected = platform::connectTcp(messageEndpointOf(settings, delivery.address),
                                                             settings.connectTimeout, socket, nullptr,
                                                             delivery.stop.get());
  if (!connected.ok()) {
    if (connected.code == platform::NetCode::SystemError &&
        (connected.error == EMFILE || connected.error == ENFILE || connected.error == ENOBUFS)) {
      ReportFailure(context, function, "Can't open stream socket", name, kSeverityAbandon, connected.error);
    } else {
      ReportFailure(context, function, "Connect failed", delivery.address.dotted(), kSeverityAbandon, connected.error);
    }
    if (!connectNotAnswered(connected)) return DeliveryOutcome::Failed;
    markNoAnswer(context, function, name, delivery.address, delivery.began);
    return DeliveryOutcome::NoAnswer;
  }
  // The frame and the body pieces go in several sends; without this each
  // small send after the first would wait for the peer's delayed ack. A
  // socket that refuses the option still works, only slower.
  (void)platform::disableSendDelay(socket);
  const platform::NetStatus sent =
      platform::sendAll(socket, buffer.data(), buffer.size(), delivery.progress, delivery.stop.get());
  if (!sent.ok()) {
    ReportFailure(context, function, "Unable to send message", delivery.address.dotted(), kSeverityAbandon, sent.error);
    socket.shutdownAndClose();
    if (sent.code != platform::NetCode::TimedOut) return DeliveryOutcome::Failed;
    markNoAnswer(context, function, name, delivery.address, delivery.began);
    return DeliveryOutcome::NoAnswer;
  }
  delivery.socket = std::move(socket);
  return DeliveryOutcome::Delivered;
}

// Streams the body file on a connected socket in pieces of 65,535 bytes,
// as the progress allows. Delivered when all bodyLength bytes went out;
// otherwise logged, and NoAnswer when the PC stopped taking them.
DeliveryOutcome streamBody(ServerContext& context, const platform::Socket& socket, IpAddress to,
                           platform::TransferProgress& progress, const platform::WakeSignal* stop,
                           const std::string& bodyPath, std::uint32_t bodyLength) {
  constexpr const char* kFunction = "SendDataBuffer";
  const std::string address = to.dotted();
  std::string path;
  platform::File file;
  // A name that is not a safe file name opens nothing; the log then carries
  // whatever errno holds.
  const platform::FileStatus opened = bodyFilePath(context, bodyPath, path)
                                          ? platform::openFile(path, platform::OpenMode::Read, file)
                                          : platform::FileStatus{platform::FileCode::IoError, errno};
  if (!opened.ok()) {
    WriteErrorLog(context, quotedFunction(kFunction), "Unable to open file for reading data buffer", address,
                  opened.error);
    return DeliveryOutcome::Failed;
  }
  std::vector<std::uint8_t> piece(std::min<std::size_t>(kBodyPieceSize, bodyLength));
  std::uint64_t offset = 0;
  while (offset < bodyLength) {
    const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), bodyLength - offset));
    const platform::FileStatus read = file.readAt(offset, piece.data(), size);
    if (!read.ok()) {
      ReportFailure(context, kFunction, "Unable to read data buffer from file", address, kSeverityAbandon,
                    read.error != 0 ? read.error : EIO);
      return DeliveryOutcome::Failed;
    }
    const platform::NetStatus sent = platform::sendAll(socket, piece.data(), size, progress, stop);
    if (!sent.ok()) {
      ReportFailure(context, kFunction, "Unable to send data buffer", address, kSeverityAbandon, sent.error);
      return sent.code == platform::NetCode::TimedOut ? DeliveryOutcome::NoAnswer : DeliveryOutcome::Failed;
    }
    offset += size;
  }
  return DeliveryOutcome::Delivered;
}

// After the last byte of a note: the recipient has it only once it has
// filed it, which it says by closing the connection in order. Delivered
// when it did, or when it kept the connection open past the filing wait
// with every byte taken; Failed (logged) when it reset the connection
// (it could not file the note, or ended meanwhile), closed it before it
// had every byte, or the server stops first; NoAnswer when it stopped
// taking the bytes.
DeliveryOutcome awaitFiling(ServerContext& context, const std::string& name, Delivery& delivery) {
  constexpr const char* kFunction = "SendMessageToClientEx";
  const platform::PeerEndWatch watch{
      .silence = context.relay.sendTimeout, .closeWait = context.relay.filingWait, .cancel = delivery.stop.get()};
  int error = 0;
  const platform::PeerEnd end = platform::awaitPeerEnd(delivery.socket, watch, &error);
  switch (end) {
    case platform::PeerEnd::ClosedInOrder:
    case platform::PeerEnd::StillOpen: return DeliveryOutcome::Delivered;
    case platform::PeerEnd::Cancelled: return DeliveryOutcome::Failed;
    case platform::PeerEnd::ClosedEarly:
    case platform::PeerEnd::Reset:
    case platform::PeerEnd::NotTaken: break;
  }
  WriteErrorLog(context, quotedFunction(kFunction),
                std::string("Note not filed by the PC: the connection ") + platform::describe(end),
                name + " " + delivery.address.dotted(), error != 0 ? error : ECONNRESET);
  if (end != platform::PeerEnd::NotTaken) return DeliveryOutcome::Failed;
  markNoAnswer(context, kFunction, name, delivery.address, delivery.began);
  return DeliveryOutcome::NoAnswer;
}

}  // namespace

bool ConstructMessageBuffer(ServerContext& context, const MessageRecord& record, std::vector<std::uint8_t>& frame) {
  ByteWriter envelope;
  if (!encodeNoteEnvelope(record.serverEnvelope(), EnvelopeByteOrder::ServerForm, envelope)) {
    ReportFailure(context, "ConstructMessageBuffer", "Unable to allocate for buffer", record.to, kSeverityAbandon,
                  EMSGSIZE);
    return false;
  }
  ByteWriter out;
  out.writeU16(MESSAGE);
  encodeNoteFramePrefix({record.noteId, static_cast<std::uint32_t>(envelope.size()),
                         static_cast<std::uint32_t>(record.header.size()), record.bodyLength},
                        out);
  out.writeBytes(envelope.bytes().data(), envelope.size());
  out.writeBytes(record.header.data(), record.header.size());
  frame = out.take();
  return true;
}

int SendDataBuffer(ServerContext& context, const platform::Socket& socket, IpAddress address,
                   const std::string& bodyPath, std::uint32_t bodyLength) {
  Delivery delivery(context.relay);
  delivery.stop = context.state.stopSignal();
  return streamBody(context, socket, address, delivery.progress, delivery.stop.get(), bodyPath, bodyLength) ==
                 DeliveryOutcome::Delivered
             ? 0
             : 1;
}

DeliveryOutcome DeliverMessageToClient(ServerContext& context, const std::string& name,
                                       const std::vector<std::uint8_t>& frame, const MessageRecord& record) {
  constexpr const char* kFunction = "SendMessageToClientEx";
  Delivery delivery(context.relay);
  const DeliveryOutcome connected = connectAndSend(context, kFunction, name, frame, true, delivery);
  if (connected != DeliveryOutcome::Delivered) return connected;
  DeliveryOutcome streamed = streamBody(context, delivery.socket, delivery.address, delivery.progress,
                                       delivery.stop.get(), record.bodyPath, record.bodyLength);
  if (streamed != DeliveryOutcome::Delivered) {
    ReportFailure(context, kFunction, "Unable to send data buffer", delivery.address.dotted(), kSeverityAbandon, EIO);
    if (streamed == DeliveryOutcome::NoAnswer) markNoAnswer(context, kFunction, name, delivery.address, delivery.began);
  } else {
    streamed = awaitFiling(context, name, delivery);
  }
  delivery.socket.shutdownAndClose();
  return streamed;
}

int SendMessageToClientEx(ServerContext& context, const std::string& name, const std::vector<std::uint8_t>& frame,
                          const MessageRecord& record) {
  return DeliverMessageToClient(context, name, frame, record) == DeliveryOutcome::Delivered ? 0 : 1;
}

DeliveryOutcome DeliverBufferToClient(ServerContext& context, const std::string& name,
                                      const std::vector<std::uint8_t>& buffer) {
  Delivery delivery(context.relay);
  const DeliveryOutcome sent = connectAndSend(context, "SendMessageToClient", name, buffer, false, delivery);
  delivery.socket.shutdownAndClose();
  return sent;
}

int SendMessageToClient(ServerContext& context, const std::string& name, const std::vector<std::uint8_t>& buffer) {
  return DeliverBufferToClient(context, name, buffer) == DeliveryOutcome::Delivered ? 0 : 1;
}

}  // namespace quorix::server

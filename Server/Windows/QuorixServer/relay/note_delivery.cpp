#include "Server/Windows/QuorixServer/relay/note_delivery.h"

#include <algorithm>
#include <cerrno>

#include "Common/byte_codec.h"
#include "Common/note_frame.h"
#include "Common/wire_codes.h"
#include "Platform/file_io.h"
#include "Platform/tcp_stream.h"
#include "Server/Windows/QuorixServer/core/fatal_exit.h"
#include "Server/Windows/QuorixServer/relay/note_reader.h"
#include "Server/Windows/QuorixServer/relay/relay_settings.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/machines/system_list.h"
#include "Server/Windows/QuorixServer/relay/unsent_folder.h"

namespace quorix::server {

namespace {

// Opens a connection to the named PC's message socket and sends buffer.
// 0 with the open connection; 1 (logged under function, except an unknown
// name when logUnknown is false) otherwise.
int connectAndSend(ServerContext& context, const char* function, const std::string& name,
                   const std::vector<std::uint8_t>& buffer, bool logUnknown, platform::Socket& out,
                   IpAddress& address) {
  address = FindSystemByName(context, name);
  if (address.isNone()) {
    if (logUnknown) WriteErrorLog(context, quotedFunction(function), "Can't get IP address for:", name, 0);
    return 1;
  }
  const RelaySettings& settings = context.relay;
  platform::Socket socket;
  const platform::NetStatus connected =
      platform::connectTcp(messageEndpointOf(settings, address), settings.connectTimeout, socket);
  if (!connected.ok()) {
    if (connected.code == platform::NetCode::SystemError &&
        (connected.error == EMFILE || connected.error == ENFILE || connected.error == ENOBUFS)) {
      ReportFailure(context, function, "Can't open stream socket", name, kSeverityAbandon, connected.error);
    } else {
      ReportFailure(context, function, "Connect failed", address.dotted(), kSeverityAbandon, connected.error);
    }
    return 1;
  }
  // The frame and the body pieces go in several sends; without this each
  // small send after the first would wait for the peer's delayed ack. A
  // socket that refuses the option still works, only slower.
  (void)platform::disableSendDelay(socket);
  const platform::NetStatus sent = platform::sendAll(socket, buffer.data(), buffer.size(), settings.sendTimeout);
  if (!sent.ok()) {
    ReportFailure(context, function, "Unable to send message", address.dotted(), kSeverityAbandon, sent.error);
    socket.shutdownAndClose();
    return 1;
  }
  out = std::move(socket);
  return 0;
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
  constexpr const char* kFunction = "SendDataBuffer";
  std::string path;
  platform::File file;
  // A name that is not a safe file name opens nothing; the log then carries
  // whatever errno holds.
  const platform::FileStatus opened = bodyFilePath(context, bodyPath, path)
                                          ? platform::openFile(path, platform::OpenMode::Read, file)
                                          : platform::FileStatus{platform::FileCode::IoError, errno};
  if (!opened.ok()) {
    WriteErrorLog(context, quotedFunction(kFunction), "Unable to open file for reading data buffer", address.dotted(),
                  opened.error);
    return 1;
  }
  const std::chrono::milliseconds sendTimeout = context.relay.sendTimeout;
  std::vector<std::uint8_t> piece(std::min<std::size_t>(kBodyPieceSize, bodyLength));
  std::uint64_t offset = 0;
  int result = 0;
  while (offset < bodyLength) {
    const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), bodyLength - offset));
    const platform::FileStatus read = file.readAt(offset, piece.data(), size);
    if (!read.ok()) {
      ReportFailure(context, kFunction, "Unable to read data buffer from file", address.dotted(), kSeverityAbandon,
                    read.error != 0 ? read.error : EIO);
      result = 1;
      break;
    }
    const platform::NetStatus sent = platform::sendAll(socket, piece.data(), size, sendTimeout);
    if (!sent.ok()) {
      ReportFailure(context, kFunction, "Unable to send data buffer", address.dotted(), kSeverityAbandon, sent.error);
      result = 1;
      break;
    }
    offset += size;
  }
  return result;
}

int SendMessageToClientEx(ServerContext& context, const std::string& name, const std::vector<std::uint8_t>& frame,
                          const MessageRecord& record) {
  constexpr const char* kFunction = "SendMessageToClientEx";
  platform::Socket socket;
  IpAddress address;
  if (connectAndSend(context, kFunction, name, frame, true, socket, address) != 0) return 1;
  if (SendDataBuffer(context, socket, address, record.bodyPath, record.bodyLength) != 0) {
    ReportFailure(context, kFunction, "Unable to send data buffer", address.dotted(), kSeverityAbandon, EIO);
    socket.shutdownAndClose();
    return 1;
  }
  socket.shutdownAndClose();
  return 0;
}

int SendMessageToClient(ServerContext& context, const std::string& name, const std::vector<std::uint8_t>& buffer) {
  platform::Socket socket;
  IpAddress address;
  if (connectAndSend(context, "SendMessageToClient", name, buffer, false, socket, address) != 0) return 1;
  socket.shutdownAndClose();
  return 0;
}

}  // namespace quorix::server

#include "Client/Quorix/inventory/query_exchange.h"

#include "Client/Quorix/settings/client_log.h"
#include "Common/byte_codec.h"
#include "Platform/network/tcp_stream.h"

namespace quorix::client {
namespace {

constexpr const char* kSocketFailed = "Socket Error! Unable to Create Socket!";
constexpr const char* kConnectFailed = "Socket Error! Unable to Connect Message!";
constexpr const char* kSendFailed = "Socket Error! Unable to Send Message!";
constexpr const char* kReceiveFailed = "Socket Error! Unable to receive Message!";
constexpr const char* kNoQueryResult = "Socket Error! Unable to receive query result!";

// The errno of a failed step, or the kind of failure when no call failed
// (a time-out or a closed peer has no errno of its own).
int errorNumber(const platform::NetStatus& status) {
  return status.error != 0 ? status.error : static_cast<int>(status.code);
}

bool receiveField(const platform::Socket& socket, void* data, std::size_t count,
                  std::chrono::milliseconds timeout) {
  const platform::NetStatus status = platform::receiveExact(socket, data, count, timeout);
  if (!status.ok()) LogError(kReceiveFailed, errorNumber(status));
  return status.ok();
}

QueryExchangeResult exchange(const platform::Socket& socket, const QueryTarget& target,
                             std::span<const std::uint8_t> buffer, QueryAnswer& answer) {
  ByteWriter header;
  header.writeU16(QUERY_REQUEST);
  header.writeU32(static_cast<std::uint32_t>(buffer.size()));
  for (std::span<const std::uint8_t> part : {std::span<const std::uint8_t>(header.bytes()), buffer}) {
    const platform::NetStatus sent = platform::sendAll(socket, part.data(), part.size(), target.timeout);
    if (!sent.ok()) {
      LogError(kSendFailed, errorNumber(sent));
      return QueryExchangeResult::SendFailed;
    }
  }
  return ReceiveQueryAnswer(socket, target.timeout, answer);
}

}  // namespace

QueryExchangeResult ReceiveQueryAnswer(const platform::Socket& socket, std::chrono::milliseconds timeout,
                                       QueryAnswer& answer) {
  std::uint8_t field[2];
  if (!receiveField(socket, field, sizeof field, timeout)) return QueryExchangeResult::ReceiveFailed;
  const std::uint16_t code = loadU16(field);
  if (code == QUERY_FAILED) {
    answer.hasText = false;
    return QueryExchangeResult::Answered;
  }
  if (code != QUERY_RESULT) {
    LogError(kNoQueryResult, code);
    return QueryExchangeResult::UnknownReply;
  }
  if (!receiveField(socket, field, sizeof field, timeout)) return QueryExchangeResult::ReceiveFailed;
  // The u16 length bounds what is allocated to 65,535 bytes.
  std::string text(loadU16(field), '\0');
  if (!text.empty() && !receiveField(socket, text.data(), text.size(), timeout)) {
    return QueryExchangeResult::ReceiveFailed;
  }
  answer.hasText = true;
  answer.text = std::move(text);
  return QueryExchangeResult::Answered;
}

const char* describe(QueryExchangeResult result) {
  switch (result) {
    case QueryExchangeResult::Answered: return "answered";
    case QueryExchangeResult::SocketFailed: return "no socket";
    case QueryExchangeResult::ConnectFailed: return "connect failed";
    case QueryExchangeResult::SendFailed: return "send failed";
    case QueryExchangeResult::ReceiveFailed: return "receive failed";
    case QueryExchangeResult::UnknownReply: return "unknown reply";
  }
  return "unknown";
}

QueryExchangeResult SendQuery(const QueryTarget& target, std::span<const std::uint8_t> buffer,
                              QueryAnswer& answer) {
  answer = QueryAnswer{};
  platform::Socket socket;
  platform::ConnectStep step = platform::ConnectStep::Connect;
  const platform::NetStatus connected =
      platform::connectTcp({target.address, target.port}, target.timeout, socket, &step);
  if (!connected.ok()) {
    const bool noSocket = step == platform::ConnectStep::Socket;
    LogError(noSocket ? kSocketFailed : kConnectFailed, errorNumber(connected));
    return noSocket ? QueryExchangeResult::SocketFailed : QueryExchangeResult::ConnectFailed;
  }
  QueryAnswer received;
  const QueryExchangeResult result = exchange(socket, target, buffer, received);
  socket.shutdownAndClose();
  if (result == QueryExchangeResult::Answered) answer = std::move(received);
  return result;
}

}  // namespace quorix::client

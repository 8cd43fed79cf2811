// The reader of a query's answer (Client/Quorix/inventory/query_exchange.h)
// fed the input as the server's reply over a connection that then ends:
// QUERY_RESULT with its text, QUERY_FAILED, or anything else. Only those two
// codes answer, and a text is never longer than what came. Failures are
// logged to the client log in a temporary working folder, emptied after
// every input so a long run stays small.
#include "Client/Quorix/inventory/query_exchange.h"
#include "Client/Quorix/settings/client_log.h"
#include "Common/byte_codec.h"
#include "Platform/testing/temp_folder.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/peer_bytes.h"

using namespace quorix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const quorix::testing::TempFolder folder("qxfuzz-client");
  static const bool remembered = (client::RememberWorkingDirectory(folder.path()), true);
  (void)remembered;
  platform::Socket socket;
  if (!fuzz::connectionWith({data, size}, socket)) return 0;
  client::QueryAnswer answer;
  const client::QueryExchangeResult result = client::ReceiveQueryAnswer(socket, fuzz::kPeerTimeout, answer);
  socket.shutdownAndClose();
  client::EmptyClientLog();
  const std::uint16_t code = size >= 2 ? loadU16(data) : 0;
  if (result == client::QueryExchangeResult::Answered) {
    QX_FUZZ_CHECK(code == QUERY_RESULT || code == QUERY_FAILED);
    QX_FUZZ_CHECK(answer.hasText == (code == QUERY_RESULT));
    QX_FUZZ_CHECK(!answer.hasText || answer.text.size() + 4 <= size);
  } else {
    QX_FUZZ_CHECK(result == client::QueryExchangeResult::ReceiveFailed ||
                  result == client::QueryExchangeResult::UnknownReply);
    QX_FUZZ_CHECK(!answer.hasText && answer.text.empty());
  }
  return 0;
}

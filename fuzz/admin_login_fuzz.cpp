// The administrator login's reply reader
// (Client/Quorix/inventory/admin_login.h) fed the input as the server's
// answer to VALIDATE_PASSWORD over a connection that then ends. Whatever
// comes, the login is accepted only on the echoed code and a zero result
// word, and a cut or foreign reply is "not responding".
#include "Client/Quorix/inventory/admin_login.h"
#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/reply_channel.h"

using namespace quorix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  client::RequestChannel channel;
  if (!fuzz::replyChannel({data, size}, channel)) return 0;
  const client::LoginResult result = client::ReceiveLoginReply(channel);
  const bool answered = size >= 4 && loadU16(data) == VALIDATE_PASSWORD;
  QX_FUZZ_CHECK((result == client::LoginResult::NotResponding) == !answered);
  QX_FUZZ_CHECK((result == client::LoginResult::Accepted) == (answered && loadU16(data + 2) == kResultOk));
  QX_FUZZ_CHECK(result == client::LoginResult::Accepted || !client::loginMessage(result).text.empty());
  return 0;
}

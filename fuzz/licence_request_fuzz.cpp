// The licence table's reply readers (Client/Quorix/inventory/
// licence_request.h) fed the input as the server's reply over a connection
// that then ends: the first byte picks the whole table of GET_SOFTWARE_INFO
// (even) or the answer to SET_SOFTWARE_INFO (odd), the rest is the reply.
// No title holds more than its caps allow or more bytes than came, and
// every failure has a text for its box.
#include "Client/Quorix/inventory/licence_request.h"
#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/reply_channel.h"

using namespace quorix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const std::uint8_t> reply(data + 1, size - 1);
  client::RequestChannel channel;
  if (!fuzz::replyChannel(reply, channel)) return 0;
  if (data[0] % 2 == 1) {
    const std::string refused = client::ReceiveModifyReply(channel);
    const bool taken = reply.size() >= 4 && loadU16(reply.data()) == SET_SOFTWARE_INFO &&
                       loadU16(reply.data() + 2) == kResultOk;
    QX_FUZZ_CHECK(refused.empty() == taken);
    return 0;
  }
  std::vector<client::LicenceRecord> list;
  const std::string failure = client::ReceiveLicenceTable(channel, list);
  // The code, the result and the count, then per title its flag, name
  // length, name, three numbers, list length and list.
  std::size_t consumed = 8;
  for (const client::LicenceRecord& record : list) {
    QX_FUZZ_CHECK(record.name.size() <= 0xFFFF);
    QX_FUZZ_CHECK(record.machineList.size() <= client::kMaxLicenceMachineListBytes);
    consumed += 1 + 2 + record.name.size() + 12 + 4 + record.machineList.size();
  }
  QX_FUZZ_CHECK(list.empty() || consumed <= reply.size());
  QX_FUZZ_CHECK(!failure.empty() || (reply.size() >= 8 && loadU16(reply.data()) == GET_SOFTWARE_INFO &&
                                     loadU16(reply.data() + 2) == kResultOk));
  return 0;
}

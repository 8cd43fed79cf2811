// The reader of one PC's inventory (Client/Quorix/inventory/
// pc_system_info.h) fed the input as the server's reply to MACHINE_INFO
// over a connection that then ends: the item count, each item with its
// length, the first two parsed through the inventory reader. A success
// hands over whole records whose lists match their counts; a failure has a
// text for its box and no software record.
#include "Client/Quorix/inventory/pc_system_info.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/reply_channel.h"

using namespace quorix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  client::RequestChannel channel;
  if (!fuzz::replyChannel({data, size}, channel)) return 0;
  const client::PcInfoReply reply = client::ReceiveMachineInfo(channel);
  QX_FUZZ_CHECK(reply.success == reply.message.text.empty());
  if (!reply.success) {
    QX_FUZZ_CHECK(!reply.software);
    return 0;
  }
  if (reply.hardware) {
    const client::PcHardwareInfo& hardware = *reply.hardware;
    QX_FUZZ_CHECK(hardware.driveCount == static_cast<std::int32_t>(hardware.drives.size()));
    QX_FUZZ_CHECK(hardware.printerCount == static_cast<std::int32_t>(hardware.printers.size()));
    QX_FUZZ_CHECK(hardware.computerName.size() <= size);
  }
  if (reply.software) {
    QX_FUZZ_CHECK(reply.hardware);
    QX_FUZZ_CHECK(reply.software->count == static_cast<std::int32_t>(reply.software->programs.size()));
    QX_FUZZ_CHECK(reply.software->programs.size() <= size);
  }
  return 0;
}

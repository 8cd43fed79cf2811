// The reader of the network's PC list (Client/Quorix/inventory/
// network_pc_list.h) fed the input as the server's reply to MACHINE_STATUS
// over a connection that then ends. A success holds every PC announced;
// a failure has a text for its box and never more PCs than were announced;
// the counts the main frame shows never exceed the list.
#include "Client/Quorix/inventory/network_pc_list.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/reply_channel.h"

using namespace quorix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  client::RequestChannel channel;
  if (!fuzz::replyChannel({data, size}, channel)) return 0;
  const client::PcListReply reply = client::ReceivePcList(channel);
  QX_FUZZ_CHECK(reply.success == reply.message.text.empty());
  QX_FUZZ_CHECK(reply.count >= 0 && reply.count <= 0xFFFF);
  QX_FUZZ_CHECK(reply.nodes.size() <= static_cast<std::size_t>(reply.count));
  QX_FUZZ_CHECK(!reply.success || reply.nodes.size() == static_cast<std::size_t>(reply.count));
  // Each entry takes at least its two lengths and its state.
  QX_FUZZ_CHECK(reply.nodes.size() * 6 + 6 <= size || reply.nodes.empty());
  for (const client::PcListNode& node : reply.nodes) {
    QX_FUZZ_CHECK(client::CapitaliseName(node.name) == node.name);
  }
  return 0;
}

#include "Client/Quorix/inventory/network_pc_list.h"

#include <algorithm>
#include <cctype>

#include "Common/byte_codec.h"
#include "Common/name_lists.h"
#include "Common/wire_codes.h"

namespace quorix::client {
namespace {

// The failures of the list's own parse, which has no text of the system's.
constexpr const char* kNoPcsText = "The server sent no PC in its list.";
constexpr const char* kDamagedListText = "The list of PCs from the server is damaged.";

// Links the nodes in their order; done once they no longer move.
void linkNodes(std::vector<PcListNode>& nodes) {
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    nodes[i].next = i + 1 < nodes.size() ? &nodes[i + 1] : nullptr;
  }
}

}  // namespace

std::string CapitaliseName(std::string_view name) {
  std::string out(name);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    if (c < 0x80) out[i] = static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
  }
  return out;
}

PcListParse ParseList(std::span<const std::uint8_t> entries, int count, std::vector<PcListNode>& out) {
  if (count <= 0) return PcListParse::NoEntries;
  ByteReader reader(entries);
  for (int i = 0; i < count; ++i) {
    std::string name, os;
    std::uint16_t state = 0;
    if (reader.readString16(name) != DecodeError::None || reader.readString16(os) != DecodeError::None ||
        reader.readU16(state) != DecodeError::None) {
      return PcListParse::RunsPastEnd;
    }
    out.push_back(PcListNode{CapitaliseName(name), std::move(os), state, nullptr});
  }
  return PcListParse::Ok;
}

CNetworkPcList::CNetworkPcList(std::function<ServerTarget()> target) : target_(std::move(target)) {}

int CNetworkPcList::RequestList() {
  const ServerTarget target = target_();
  std::function<void(bool)> notice = notice_;
  const StartResult started = request_.start([target] { return RequestThread(target); },
                                             [notice](const Fetched& fetched) {
                                               if (notice) notice(fetched.success);
                                             });
  return started == StartResult::Busy ? 0 : 1;
}

CNetworkPcList::Fetched CNetworkPcList::RequestThread(const ServerTarget& target) {
  RequestChannel channel;
  if (channel.open(target) && channel.sendU16(MACHINE_STATUS)) return ReceivePcList(channel);
  Fetched out;
  out.message = {channelFailureText(channel.failure()), platform::MessageBoxIcon::Information};
  channel.close();
  return out;
}

PcListReply ReceivePcList(RequestChannel& channel) {
  PcListReply out;
  const auto failed = [&] {
    out.message = {channelFailureText(channel.failure()), platform::MessageBoxIcon::Information};
    channel.close();
    return out;
  };
  std::uint16_t code = 0;
  if (!channel.receiveU16(code)) return failed();
  if (code != MACHINE_STATUS) {
    channel.close();
    out.message = {kServerNotRespondingText, platform::MessageBoxIcon::Information};
    return out;
  }
  std::uint16_t count = 0, length = 0;
  if (!channel.receiveU16(count)) return failed();
  out.count = count;
  if (!channel.receiveU16(length)) return failed();
  std::vector<std::uint8_t> entries(length);
  if (!channel.receive(entries.data(), entries.size())) return failed();
  channel.close();

  switch (ParseList(entries, out.count, out.nodes)) {
    case PcListParse::Ok: out.success = true; break;
    case PcListParse::NoEntries: out.message = {kNoPcsText, platform::MessageBoxIcon::Information}; break;
    case PcListParse::RunsPastEnd: out.message = {kDamagedListText, platform::MessageBoxIcon::Information}; break;
  }
  return out;
}

CNetworkPcList::Outcome CNetworkPcList::OnRequestDone() {
  std::optional<Fetched> fetched = request_.collect();
  if (!fetched) return {};
  nodes_ = std::move(fetched->nodes);
  linkNodes(nodes_);
  count_ = fetched->count;
  return {fetched->success, std::move(fetched->message)};
}

int CNetworkPcList::FreeList() {
  if (busy()) return 1;
  nodes_.clear();
  count_ = 0;
  return 1;
}

int CNetworkPcList::countState(std::uint16_t state) const {
  return static_cast<int>(
      std::count_if(nodes_.begin(), nodes_.end(), [state](const PcListNode& n) { return n.state == state; }));
}

int CNetworkPcList::countOs(std::string_view os) const {
  return static_cast<int>(std::count_if(nodes_.begin(), nodes_.end(),
                                        [os](const PcListNode& n) { return sameNameIgnoringCase(n.osText, os); }));
}

int CNetworkPcList::CountRunning() const { return countState(kPcRunning); }
int CNetworkPcList::CountUpWithoutClient() const { return countState(kPcUpWithoutClient); }
int CNetworkPcList::CountDown() const { return countState(kPcDown); }
int CNetworkPcList::CountWindows95() const { return countOs("Windows 95"); }
int CNetworkPcList::CountWindows98() const { return countOs("Windows 98"); }
int CNetworkPcList::CountWindowsNT() const { return countOs("Windows NT"); }
int CNetworkPcList::CountWindows2000() const { return countOs("Windows 2000"); }
int CNetworkPcList::CountWindowsME() const { return countOs("Windows ME"); }
int CNetworkPcList::CountWindowsXP() const { return countOs("Windows XP"); }

}  // namespace quorix::client

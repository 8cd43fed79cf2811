#include "Client/Quorix/inventory/pc_system_info.h"

#include "Common/inventory_reader.h"
#include "Common/wire_codes.h"

namespace quorix::client {
namespace {

constexpr const char* kHardwareParseFailed = "Error in ConstructHarwareInfoFromBuffert.";
constexpr const char* kSoftwareParseFailed = "Error in ConstructSoftwareInfoFromBuffer.";

// Failures after the connection stood show an OK box without an icon.
constexpr platform::MessageBoxIcon iconFor(ChannelFailure failure) {
  return failure == ChannelFailure::Socket || failure == ChannelFailure::Connect
             ? platform::MessageBoxIcon::Information
             : platform::MessageBoxIcon::None;
}

// A request whose channel failed: the channel's failure as the box.
PcInfoReply failedReply(RequestChannel& channel) {
  PcInfoReply out;
  out.message = {channelFailureText(channel.failure()), iconFor(channel.failure())};
  channel.close();
  return out;
}

}  // namespace

bool ConstructHardwareInfoFromBuffer(std::span<const std::uint8_t> item, PcHardwareInfo& out) {
  InventoryReport r;
  if (!readHardwareItem(item, r)) return false;
  out = PcHardwareInfo{};
  out.processorId = std::move(r.processorIdentifier);
  out.processorSpeed = std::move(r.processorSpeed);
  out.processorVendor = std::move(r.processorVendor);
  out.processorCount = r.processorCount;
  out.memoryMb = r.memoryMB;
  out.windowsName = std::move(r.windowsName);
  out.windowsMajor = r.majorVersion;
  out.windowsMinor = r.minorVersion;
  out.windowsBuild = r.buildNumber;
  out.servicePack = std::move(r.servicePack);
  out.productId = std::move(r.productId);
  out.productKey = std::move(r.productKey);
  out.registeredOrganization = std::move(r.registeredOrganization);
  out.registeredOwner = std::move(r.registeredOwner);
  out.ipAddress = std::move(r.ipAddress);
  out.computerName = std::move(r.computerName);
  out.userName = std::move(r.userName);
  out.driveCount = static_cast<std::int32_t>(r.drives.size());
  for (ReportDrive& d : r.drives) out.drives.push_back({std::move(d.name), d.totalGB, d.freeGB, std::move(d.type)});
  out.printerCount = static_cast<std::int32_t>(r.printers.size());
  for (ReportPrinter& p : r.printers) {
    out.printers.push_back(
        {std::move(p.name), std::move(p.port), p.attribute, std::move(p.location), std::move(p.status)});
  }
  out.upTime = std::move(r.upTime);
  for (ReportDeviceClass& c : r.deviceClasses) {
    PcDeviceClassNode node{std::move(c.name), {}};
    for (ReportDevice& d : c.devices) {
      node.devices.push_back(
          {std::move(d.friendlyName), std::move(d.deviceDesc), std::move(d.manufacturer), d.problem, d.status});
    }
    out.deviceClasses.push_back(std::move(node));
  }
  return true;
}

bool ConstructSoftwareInfoFromBuffer(std::span<const std::uint8_t> item, PcSoftwareList& out) {
  InventoryReport r;
  if (!readSoftwareItem(item, r)) return false;
  out = PcSoftwareList{};
  out.count = static_cast<std::int32_t>(r.software.size());
  for (std::string& name : r.software) out.programs.push_back({std::move(name)});
  return true;
}

CPcSystemInfo::CPcSystemInfo(std::function<ServerTarget()> target) : target_(std::move(target)) {}

int CPcSystemInfo::Request(const std::string& name) {
  attachFinished();
  if (busy()) return 0;
  name_ = name;
  ReleaseHardwareInfo();
  ReleaseSoftwareInfo();
  unreported_.reset();
  std::function<void(bool)> window = notifyWindow_;
  const ServerTarget target = target_();
  request_.start([target, name] { return RequestThread(target, name); },
                 [window](const Fetched& fetched) {
                   if (window) window(fetched.success);
                 });
  return 1;
}

CPcSystemInfo::Fetched CPcSystemInfo::RequestThread(const ServerTarget& target, const std::string& name) {
  Fetched out;
  RequestChannel channel;
  const auto failed = [&] { return failedReply(channel); };
  if (!channel.open(target)) return failed();
  if (name.size() > 0xFFFF) {
    channel.close();
    out.message = {kServerNotRespondingText, platform::MessageBoxIcon::None};
    return out;
  }
  if (!channel.sendU16(MACHINE_INFO) || !channel.sendU16(static_cast<std::uint16_t>(name.size())) ||
      !channel.send(name.data(), name.size())) {
    return failed();
  }
  return ReceiveMachineInfo(channel);
}

PcInfoReply ReceiveMachineInfo(RequestChannel& channel) {
  PcInfoReply out;
  const auto failed = [&] { return failedReply(channel); };
  std::uint16_t code = 0, items = 0;
  if (!channel.receiveU16(code)) return failed();
  if (code != MACHINE_INFO) {
    channel.close();
    out.message = {kServerNotRespondingText, platform::MessageBoxIcon::None};
    return out;
  }
  if (!channel.receiveU16(items)) return failed();
  // The first two items are kept; later ones are received and dropped.
  std::vector<std::uint8_t> kept[2];
  for (unsigned i = 0; i < items; ++i) {
    std::uint16_t length = 0;
    if (!channel.receiveU16(length)) return failed();
    if (i < 2) {
      kept[i].resize(length);
      if (!channel.receive(kept[i].data(), length)) return failed();
    } else if (!channel.skip(length)) {
      return failed();
    }
  }
  channel.close();

  if (items >= 1) {
    PcHardwareInfo hardware;
    if (!ConstructHardwareInfoFromBuffer(kept[0], hardware)) {
      out.message = {kHardwareParseFailed, platform::MessageBoxIcon::Information};
      return out;
    }
    out.hardware = std::move(hardware);
  }
  if (items >= 2) {
    PcSoftwareList software;
    if (!ConstructSoftwareInfoFromBuffer(kept[1], software)) {
      out.hardware.reset();
      out.message = {kSoftwareParseFailed, platform::MessageBoxIcon::Information};
      return out;
    }
    out.software = std::move(software);
  }
  out.success = true;
  return out;
}

void CPcSystemInfo::attachFinished() {
  std::optional<Fetched> fetched = request_.collect();
  if (!fetched) return;
  hardware_ = std::move(fetched->hardware);
  software_ = std::move(fetched->software);
  // The window heard of a success and is forgotten; after a failure it stays
  // set for the next request.
  if (fetched->success) notifyWindow_ = nullptr;
  unreported_ = Outcome{fetched->success, std::move(fetched->message)};
}

CPcSystemInfo::Outcome CPcSystemInfo::OnRequestDone() {
  attachFinished();
  Outcome outcome = unreported_.value_or(Outcome{});
  unreported_.reset();
  return outcome;
}

const PcHardwareInfo* CPcSystemInfo::GetHardwareInfo() {
  attachFinished();
  return hardware_ ? &*hardware_ : nullptr;
}

const PcSoftwareList* CPcSystemInfo::GetSoftwareInfo() {
  attachFinished();
  return software_ ? &*software_ : nullptr;
}

}  // namespace quorix::client

#include "Client/Quorix/inventory/pc_system_info.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "Client/Quorix/inventory/request_test_support.h"
#include "Client/Quorix/inventory/scripted_server.h"
#include "Common/inventory_buffer.h"
#include "Common/inventory_test_reports.h"
#include "Common/wire_codes.h"

namespace quorix::client {
namespace {

using testing::Bytes;
using testing::ScriptedServer;

InventoryReport officeReport() {
  InventoryReport r = quorix::testing::smallReport();
  r.drives = {{"A:", 0, 0, "Floppy Drive"}, {"C:", 10.0f, 1.0f, "Hard Drive"}, {"D:", 0, 0, "CD-ROM Drive"}};
  r.deviceClasses = {{"Net", {{"Realtek PCIe GbE", "eth0", "Realtek", 0, 10}}}};
  return r;
}

// The items of a report as MACHINE_INFO carries them: u16 length and bytes.
struct Items {
  Bytes hardware;
  Bytes software;
};
Items itemsOf(const InventoryReport& report) {
  Bytes buffer;
  EXPECT_EQ(writeInventoryBuffer(report, buffer), InventoryWriteResult::Complete);
  ByteReader reader(buffer);
  std::uint16_t count = 0, length = 0;
  Items items;
  EXPECT_EQ(reader.readU16(count), DecodeError::None);
  EXPECT_EQ(reader.readU16(length), DecodeError::None);
  EXPECT_EQ(reader.readBytes(length, items.hardware), DecodeError::None);
  EXPECT_EQ(reader.readU16(length), DecodeError::None);
  EXPECT_EQ(reader.readBytes(length, items.software), DecodeError::None);
  return items;
}

Bytes infoReply(std::uint16_t code, const std::vector<Bytes>& items, std::size_t cutAtEnd = 0) {
  ByteWriter w;
  w.writeU16(code);
  w.writeU16(static_cast<std::uint16_t>(items.size()));
  for (const Bytes& item : items) {
    w.writeU16(static_cast<std::uint16_t>(item.size()));
    w.writeBytes(item.data(), item.size());
  }
  Bytes bytes = w.take();
  bytes.resize(bytes.size() - cutAtEnd);
  return bytes;
}

class PcInfoFixture : public ::testing::Test {
 protected:
  std::unique_ptr<CPcSystemInfo> infoAt(std::uint16_t port) {
    return std::make_unique<CPcSystemInfo>([port] { return testing::loopbackTarget(port); });
  }
  void notifyHere(CPcSystemInfo& info) {
    info.SetNotifyWindow([this](bool success) { notices_.post(success ? 1 : 0, 0); });
  }
  CPcSystemInfo::Outcome complete(CPcSystemInfo& info) {
    EXPECT_TRUE(notices_.waitFor(++handled_));
    EXPECT_TRUE(info.busy());
    CPcSystemInfo::Outcome outcome = info.OnRequestDone();
    EXPECT_FALSE(info.busy());
    return outcome;
  }
  testing::RecordedNotices notices_;
  int handled_ = 0;
};

TEST_F(PcInfoFixture, ReadsEveryFieldOfBothItemsInWireOrder) {
  const Items items = itemsOf(officeReport());
  ScriptedServer server(testing::readExactly(testing::machineInfoRequest("Desk1").size()),
                        infoReply(MACHINE_INFO, {items.hardware, items.software}));
  server.holdReply();  // the request is still running while the getter is asked
  auto info = infoAt(server.port());
  notifyHere(*info);
  ASSERT_EQ(info->Request("Desk1"), 1);
  EXPECT_EQ(info->GetHardwareInfo(), nullptr);  // nothing until the records are whole
  server.releaseReply();
  const CPcSystemInfo::Outcome outcome = complete(*info);
  EXPECT_TRUE(outcome.success);
  EXPECT_FALSE(outcome.message.any());
  EXPECT_EQ(server.received(), testing::machineInfoRequest("Desk1"));

  const PcHardwareInfo* hw = info->GetHardwareInfo();
  ASSERT_NE(hw, nullptr);
  EXPECT_EQ(hw->processorId, "P6");
  EXPECT_EQ(hw->processorSpeed, "9 MHz");
  EXPECT_EQ(hw->processorVendor, "");
  EXPECT_EQ(hw->processorCount, 2);
  EXPECT_EQ(hw->memoryMb, 512.0f);
  EXPECT_EQ(hw->windowsName, "Linux");
  EXPECT_EQ(hw->windowsBuild, 0x102u);
  EXPECT_EQ(hw->ipAddress, "10.0.0.1");
  EXPECT_EQ(hw->driveCount, 3);
  ASSERT_EQ(hw->drives.size(), 3u);
  EXPECT_EQ(hw->drives[1].name, "C:");
  EXPECT_EQ(hw->drives[1].totalGb, 10.0f);
  EXPECT_EQ(hw->drives[1].type, "Hard Drive");
  ASSERT_EQ(hw->printers.size(), 1u);
  EXPECT_EQ(hw->printers[0].kind, "Local");
  EXPECT_EQ(hw->printers[0].value, 7);
  ASSERT_EQ(hw->deviceClasses.size(), 1u);
  const PcDeviceNode& device = hw->deviceClasses[0].devices.at(0);
  EXPECT_EQ(device.deviceDesc, "Realtek PCIe GbE");  // the first text of the entry
  EXPECT_EQ(device.friendlyName, "eth0");
  EXPECT_EQ(device.manufacturer, "Realtek");
  EXPECT_EQ(device.status, 10u);
  const PcSoftwareList* sw = info->GetSoftwareInfo();
  ASSERT_NE(sw, nullptr);
  EXPECT_EQ(sw->count, 2);
  EXPECT_EQ(sw->programs.at(1).name, "bc");
  EXPECT_EQ(info->name(), "Desk1");
}

struct InfoReplyCase {
  const char* name;
  Bytes reply;
  bool success;
  bool hardware;
  bool software;
  const char* message;
  platform::MessageBoxIcon icon;
};
void PrintTo(const InfoReplyCase& c, std::ostream* os) { *os << c.name; }

const Items kItems = itemsOf(officeReport());
Bytes cutEnd(Bytes bytes, std::size_t drop) {
  bytes.resize(bytes.size() - drop);
  return bytes;
}
constexpr auto kInfoIcon = platform::MessageBoxIcon::Information;
constexpr auto kNoBoxIcon = platform::MessageBoxIcon::None;

const InfoReplyCase kInfoReplies[] = {
    {"NoRecordFile", infoReply(MACHINE_INFO, {}), true, false, false, "", kInfoIcon},
    {"HardwareOnly", infoReply(MACHINE_INFO, {kItems.hardware}), true, true, false, "", kInfoIcon},
    {"ThirdItemIgnored", infoReply(MACHINE_INFO, {kItems.hardware, kItems.software, {1, 2, 3}}), true, true, true, "",
     kInfoIcon},
    {"OtherCode", infoReply(MACHINE_STATUS, {}), false, false, false, "Quorix server is not responding.", kNoBoxIcon},
    {"ClosedInsideAnItem", infoReply(MACHINE_INFO, {kItems.hardware, kItems.software}, 5), false, false, false,
     "Quorix server is not responding.", kNoBoxIcon},
    {"CountMissing", {0x08, 0x20}, false, false, false, "Quorix server is not responding.", kNoBoxIcon},
    {"HardwareItemTruncated", infoReply(MACHINE_INFO, {cutEnd(kItems.hardware, 3), kItems.software}), false, false,
     false, "Error in ConstructHarwareInfoFromBuffert.", kInfoIcon},
    {"SoftwareItemTruncated", infoReply(MACHINE_INFO, {kItems.hardware, cutEnd(kItems.software, 1)}), false, false,
     false, "Error in ConstructSoftwareInfoFromBuffer.", kInfoIcon},
};

class PcInfoReplyTest : public PcInfoFixture, public ::testing::WithParamInterface<InfoReplyCase> {};

TEST_P(PcInfoReplyTest, EveryEndIsReportedAndFailuresLeaveNoRecords) {
  ScriptedServer server(testing::readExactly(testing::machineInfoRequest("lab").size()), GetParam().reply);
  auto info = infoAt(server.port());
  notifyHere(*info);
  ASSERT_EQ(info->Request("lab"), 1);
  const CPcSystemInfo::Outcome outcome = complete(*info);
  EXPECT_EQ(outcome.success, GetParam().success);
  EXPECT_EQ(outcome.message.text, GetParam().message);
  if (outcome.message.any()) {
    EXPECT_EQ(outcome.message.icon, GetParam().icon);
  }
  EXPECT_EQ(info->GetHardwareInfo() != nullptr, GetParam().hardware);
  EXPECT_EQ(info->GetSoftwareInfo() != nullptr, GetParam().software);
}

INSTANTIATE_TEST_SUITE_P(PcInfo, PcInfoReplyTest, ::testing::ValuesIn(kInfoReplies),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConstructHardwareInfoFromBuffer, EmptyTextsAreEmptyStringsAndCountsZero) {
  InventoryReport empty;
  const Items items = itemsOf(empty);
  PcHardwareInfo hw;
  ASSERT_TRUE(ConstructHardwareInfoFromBuffer(items.hardware, hw));
  EXPECT_EQ(hw.processorId, "");
  EXPECT_EQ(hw.upTime, "");
  EXPECT_EQ(hw.driveCount, 0);
  EXPECT_EQ(hw.printerCount, 0);
  EXPECT_TRUE(hw.deviceClasses.empty());
  PcSoftwareList sw;
  ASSERT_TRUE(ConstructSoftwareInfoFromBuffer(items.software, sw));
  EXPECT_EQ(sw.count, 0);
  EXPECT_FALSE(ConstructSoftwareInfoFromBuffer(Bytes{0x01}, sw));
  EXPECT_FALSE(ConstructHardwareInfoFromBuffer(Bytes{}, hw));
}

TEST_F(PcInfoFixture, ConnectFailureShowsItsBoxAndKeepsTheWindowForTheNextRequest) {
  const std::size_t request = testing::machineInfoRequest("lab").size();
  ScriptedServer empty(testing::readExactly(request), infoReply(MACHINE_INFO, {}));
  ScriptedServer full(testing::readExactly(request), infoReply(MACHINE_INFO, {kItems.hardware}));
  std::uint16_t port = testing::closedPort();
  CPcSystemInfo info([&port] { return testing::loopbackTarget(port); });
  notifyHere(info);
  ASSERT_EQ(info.Request("lab"), 1);
  const CPcSystemInfo::Outcome failed = complete(info);
  EXPECT_FALSE(failed.success);
  EXPECT_EQ(failed.message.text, "Socket Error. Unable to Connect.");
  EXPECT_EQ(failed.message.icon, kInfoIcon);

  // The window stays set after a failure and hears of the next success...
  port = empty.port();
  ASSERT_EQ(info.Request("lab"), 1);
  EXPECT_TRUE(complete(info).success);

  // ...and is forgotten after it: the records still arrive, without a notice.
  port = full.port();
  ASSERT_EQ(info.Request("lab"), 1);
  EXPECT_TRUE(quorix::testing::eventually([&] { return info.GetHardwareInfo() != nullptr; }));
  EXPECT_FALSE(info.busy());
  EXPECT_TRUE(info.OnRequestDone().success);  // the outcome is still there for a late handler
  EXPECT_EQ(notices_.count(), handled_);
}

TEST_F(PcInfoFixture, ASecondRequestWhileOneRunsIsRefused) {
  // The server reads the request and holds its answer until the second
  // request was refused; then it closes without a reply.
  ScriptedServer slow(testing::readExactly(testing::machineInfoRequest("one").size()), {});
  slow.holdReply();
  CPcSystemInfo info([port = slow.port()] { return testing::loopbackTarget(port, std::chrono::seconds(30)); });
  notifyHere(info);
  ASSERT_EQ(info.Request("one"), 1);
  EXPECT_EQ(info.Request("two"), 0);
  EXPECT_EQ(info.name(), "one");
  slow.releaseReply();
  EXPECT_EQ(complete(info).message.text, "Quorix server is not responding.");
  EXPECT_EQ(notices_.count(), 1);  // the first request's owner got its notice
}

}  // namespace
}  // namespace quorix::client

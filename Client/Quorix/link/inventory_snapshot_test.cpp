#include "Client/Quorix/link/inventory_snapshot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Common/inventory_reader.h"

namespace quorix {
namespace {

// Records filled by hand, owned by the test: never passed to a Free function.
struct HandRecords {
  char identifier[8] = "P6";
  char speed[15] = "9 MHz";
  char productId[8] = "id";
  char computer[8] = "pc";
  char user[8] = "u";
  char upTime[8] = "up";
  char printerName[8] = "lp";
  char className[8] = "Net";
  char desc[8] = "eth";
  char friendly[8] = "lan0";
  char maker[8] = "X";
  char program[8] = "bash";
  DriveDetails driveC{"C:", 1.5f, 0.25f, "Hard Drive", nullptr};
  DriveDetails driveD{"D:", 0.0f, 0.0f, "CD-ROM Drive", nullptr};
  PrinterDetails printer{printerName, nullptr, 0x1234, "Local", "Ready", nullptr};
  DeviceNode device{friendly, desc, maker, 28, 10, nullptr};
  DeviceClassNode deviceClass{className, &device, nullptr};
  SoftwareNode software{program, nullptr};
  InventoryRecords records;

  HandRecords() {
    driveC.next = &driveD;
    records.processor = {identifier, speed, nullptr, 70000};
    records.memoryMB = 512.0f;
    std::strcpy(records.windows.name, "Linux");
    records.windows.majorVersion = 6;
    records.windows.ProductId = productId;
    std::strcpy(records.ipAddress, "10.0.0.1");
    records.computerUser = {computer, user};
    records.upTime = upTime;
    records.drives = &driveC;
    records.driveCount = 1;  // only the first node counts
    records.printers = &printer;
    records.printerCount = 1;
    records.deviceClasses = &deviceClass;
    records.software = &software;
  }
};

TEST(InventoryRecords, ReportFromLibraryRecords) {
  HandRecords hand;
  const InventoryReport r = reportFromRecords(hand.records);
  EXPECT_EQ(r.processorIdentifier, "P6");
  EXPECT_EQ(r.processorVendor, "");       // a null text is an empty one
  EXPECT_EQ(r.processorCount, 0xFFFFu);   // capped, not wrapped
  EXPECT_EQ(r.windowsName, "Linux");
  EXPECT_EQ(r.productKey, "");
  ASSERT_EQ(r.drives.size(), 1u);
  EXPECT_EQ(r.drives[0].name, "C:");
  ASSERT_EQ(r.printers.size(), 1u);
  EXPECT_EQ(r.printers[0].port, "");
  EXPECT_EQ(r.printers[0].attribute, 0x34);  // the low byte of the unused word
  ASSERT_EQ(r.deviceClasses.size(), 1u);
  const ReportDevice& device = r.deviceClasses[0].devices.at(0);
  EXPECT_EQ(device.deviceDesc, "eth");
  EXPECT_EQ(device.friendlyName, "lan0");
  EXPECT_EQ(device.manufacturer, "X");
  EXPECT_EQ(device.problem, 28u);
  EXPECT_EQ(r.software, std::vector<std::string>{"bash"});
}

TEST(InventoryRecords, CountLargerThanTheListTakesWhatIsThere) {
  HandRecords hand;
  hand.records.driveCount = 9;
  hand.records.printerCount = 0;
  const InventoryReport r = reportFromRecords(hand.records);
  EXPECT_EQ(r.drives.size(), 2u);
  EXPECT_TRUE(r.printers.empty());
}

TEST(InventoryRecords, UnterminatedInlineTextStaysInsideItsField) {
  HandRecords hand;
  std::memset(hand.records.windows.name, 'N', sizeof hand.records.windows.name);
  const InventoryReport r = reportFromRecords(hand.records);
  EXPECT_EQ(r.windowsName, std::string(25, 'N'));
}

TEST(InventoryRecords, TheSystemsUtf8TextsBecomeCodePage1252Text) {
  HandRecords hand;
  char owner[32] = "J\u00fcrgen \u2013 B\u00fcro";
  char printer[32] = "Drucker \u20ac \u2713";
  hand.records.windows.RegisteredOwner = owner;
  hand.printer.name = printer;
  std::strcpy(hand.printer.location, "B\u00fcro 2");
  const InventoryReport r = reportFromRecords(hand.records);
  EXPECT_EQ(r.registeredOwner, "J\xfcrgen \x96 B\xfcro");
  ASSERT_EQ(r.printers.size(), 1u);
  EXPECT_EQ(r.printers[0].name, "Drucker \x80 ?");  // no byte for the check mark
  EXPECT_EQ(r.printers[0].location, "B\xfcro 2");
  EXPECT_EQ(r.software, std::vector<std::string>{"bash"});
}

// The running machine: collected through the library, serialised, parsed.
TEST(InventorySnapshot, CollectSerializeRelease) {
  InventorySnapshot snapshot;
  snapshot.Collect();
  const InventoryWriteResult result = snapshot.Serialize();
  ASSERT_TRUE(result == InventoryWriteResult::Complete || result == InventoryWriteResult::Trimmed);
  ASSERT_NE(snapshot.buffer(), nullptr);
  InventoryReport report;
  ASSERT_EQ(readInventoryBuffer({snapshot.buffer(), snapshot.bufferLength()}, report),
            InventoryReadError::None);
  EXPECT_FALSE(report.computerName.empty());
  EXPECT_NE(report.processorSpeed.find(" MHz"), std::string::npos);
  EXPECT_EQ(report.drives.size(), snapshot.records().driveCount);
  EXPECT_NE(report.upTime.find(" Days, "), std::string::npos);

  snapshot.releaseBuffer();
  EXPECT_EQ(snapshot.buffer(), nullptr);
  EXPECT_EQ(snapshot.bufferLength(), 0u);
  snapshot.Release();
  EXPECT_EQ(snapshot.records().processor.speed, nullptr);
  EXPECT_EQ(snapshot.records().software, nullptr);
  snapshot.Release();
}

}  // namespace
}  // namespace quorix

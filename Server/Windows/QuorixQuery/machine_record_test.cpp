#include "Server/Windows/QuorixQuery/machine_record.h"

#include "Common/inventory_buffer.h"
#include "Common/machine_record_file.h"
#include "Server/Windows/QuorixQuery/testing/machine_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorix::query {
namespace {

using testing::BuildMachineRecordFile;
using testing::TestMachine;

constexpr RecordNeeds kEverything{RecordDepth::DeviceClasses, true};

TestMachine fullMachine() {
  TestMachine m;
  m.computerName = "ALPHA";
  m.drives = {{"C:", 9.5367f, 1.25f, "Hard Drive"}, {"D:", 0, 0, "CD-ROM Drive"}};
  m.printers = {{"HP LaserJet", "LPT1:", 3, "Local", "Ready"}};
  m.deviceClasses = {{"Net", {{"NIC", "LAN", "Intel", 0, 11}}},
                     {"Display", {{"VGA", "", "(Standard)", 22, 1}, {"S3", "s3", "S3", 0, 26}}}};
  m.software = {"Adobe Reader", "Microsoft Office", "WinZip"};
  return m;
}

// The same machine as an InventoryReport, for the Common writer.
InventoryReport reportOf(const TestMachine& m) {
  InventoryReport r;
  r.processorIdentifier = m.processorName;
  r.processorSpeed = m.processorSpeed;
  r.processorVendor = m.processorVendor;
  r.processorCount = m.processorCount;
  r.memoryMB = m.memoryMb;
  r.windowsName = m.windowsName;
  r.majorVersion = m.majorVersion;
  r.minorVersion = m.minorVersion;
  r.buildNumber = m.buildNumber;
  r.servicePack = m.servicePack;
  r.productId = m.productId;
  r.productKey = m.productKey;
  r.registeredOrganization = m.organization;
  r.registeredOwner = m.owner;
  r.ipAddress = m.ipAddress;
  r.computerName = m.computerName;
  r.userName = m.userName;
  for (const auto& d : m.drives) r.drives.push_back({d.name, d.totalGb, d.freeGb, d.type});
  for (const auto& p : m.printers) r.printers.push_back({p.name, p.port, p.attribute, p.location, p.status});
  r.upTime = m.upTime;
  for (const auto& c : m.deviceClasses) {
    ReportDeviceClass& deviceClass = r.deviceClasses.emplace_back();
    deviceClass.name = c.name;
    for (const auto& d : c.devices) {
      deviceClass.devices.push_back({d.description, d.friendlyName, d.manufacturer, d.problem, d.status});
    }
  }
  r.software = m.software;
  return r;
}

// The test builder writes the layout on its own; the Common writer, which
// the client sends with, must give the same bytes, so each checks the other.
TEST(DecodeMachineRecord, TheBuilderAndTheCommonWriterAgree) {
  for (const TestMachine& m : {TestMachine{}, fullMachine()}) {
    std::vector<std::uint8_t> written;
    ASSERT_EQ(writeInventoryBuffer(reportOf(m), written), InventoryWriteResult::Complete);
    EXPECT_EQ(written, testing::BuildInventoryBuffer(m));
    std::vector<std::uint8_t> record;
    ASSERT_TRUE(writeMachineRecordFile(written, record));
    EXPECT_EQ(record, BuildMachineRecordFile(m));
  }
}

TEST(DecodeMachineRecord, ReadsEveryField) {
  const std::vector<std::uint8_t> file = BuildMachineRecordFile(fullMachine());
  MachineRecord r;
  DecodeMachineRecord(file, kEverything, r);
  EXPECT_EQ(r.scalarFieldsRead, kScalarFieldCount);
  EXPECT_EQ(r.text(ScalarField::ProcessorSpeed), "733 MHz");
  EXPECT_EQ(r.scalars.processorCount, 1);
  EXPECT_EQ(r.scalars.memoryMB, 256.0f);
  EXPECT_EQ(r.text(ScalarField::WindowsName), "Windows 2000");
  EXPECT_EQ(r.scalars.buildNumber, 2195u);
  EXPECT_EQ(r.text(ScalarField::ComputerName), "ALPHA");
  ASSERT_TRUE(r.drives.complete());
  EXPECT_EQ(r.drives.entries[0].totalGB, 9.5367f);
  EXPECT_EQ(r.drives.entries[1].type, "CD-ROM Drive");
  ASSERT_TRUE(r.printers.complete());
  EXPECT_EQ(r.printers.entries[0].attribute, 3);
  EXPECT_EQ(r.printers.entries[0].location, "Local");
  EXPECT_EQ(r.upTime, " 3 Days,  5 Hours, 12 Minutes");
  ASSERT_TRUE(r.allDevicesRead());
  EXPECT_EQ(r.deviceClasses.entries[1].name, "Display");
  EXPECT_EQ(r.deviceClasses.entries[1].declaredDevices, 2);
  EXPECT_EQ(r.devices[r.deviceClasses.entries[1].firstDevice + 1].status, 26u);
  ASSERT_TRUE(r.software.complete());
  EXPECT_EQ(r.software.entries[2], "WinZip");
}

TEST(DecodeMachineRecord, DecodesOnlyAsFarAsAsked) {
  const std::vector<std::uint8_t> file = BuildMachineRecordFile(fullMachine());
  MachineRecord r;
  DecodeMachineRecord(file, {RecordDepth::Drives, false}, r);
  EXPECT_TRUE(r.drives.complete());
  EXPECT_FALSE(r.printers.declared.has_value());
  EXPECT_FALSE(r.software.declared.has_value());
  DecodeMachineRecord(file, {RecordDepth::None, true}, r);
  EXPECT_EQ(r.scalarFieldsRead, 0);
  EXPECT_TRUE(r.software.complete());
}

TEST(DecodeMachineRecord, EveryCutKeepsWhatComesBeforeIt) {
  // Whatever the point where a file is cut, the fields decoded are exactly
  // a prefix of those of the whole file, and the last list is incomplete.
  const std::vector<std::uint8_t> file = BuildMachineRecordFile(fullMachine());
  MachineRecord whole;
  DecodeMachineRecord(file, kEverything, whole);
  for (std::size_t length = 0; length < file.size(); ++length) {
    MachineRecord r;
    DecodeMachineRecord({file.data(), length}, kEverything, r);
    SCOPED_TRACE(length);
    EXPECT_LE(r.scalarFieldsRead, whole.scalarFieldsRead);
    EXPECT_FALSE(r.software.complete());
    if (r.drives.complete()) {
      EXPECT_EQ(r.scalarFieldsRead, kScalarFieldCount);
    }
    if (r.printers.declared) {
      EXPECT_TRUE(r.drives.complete());
    }
    if (r.upTime) {
      EXPECT_TRUE(r.printers.complete());
      EXPECT_EQ(*r.upTime, *whole.upTime);
    }
    EXPECT_LE(r.devices.size(), whole.devices.size());
    for (std::size_t i = 0; i < r.software.entries.size(); ++i) {
      EXPECT_EQ(r.software.entries[i], whole.software.entries[i]);
    }
  }
}

TEST(DecodeMachineRecord, SoftwareCutInsideANameKeepsTheNamesBefore) {
  std::vector<std::uint8_t> file = BuildMachineRecordFile(fullMachine());
  file.resize(file.size() - 3);  // inside "WinZip"
  MachineRecord r;
  DecodeMachineRecord(file, kEverything, r);
  EXPECT_TRUE(r.allDevicesRead());
  EXPECT_EQ(r.software.declared, 3);
  ASSERT_EQ(r.software.entries.size(), 2u);
  EXPECT_EQ(r.software.entries[1], "Microsoft Office");
}

TEST(DecodeMachineRecord, HardwareLengthBeyondTheFileLeavesNoSoftware) {
  std::vector<std::uint8_t> file = BuildMachineRecordFile(fullMachine());
  file[4] = 0xFF;
  file[5] = 0xFF;
  MachineRecord r;
  DecodeMachineRecord(file, kEverything, r);
  EXPECT_EQ(r.scalarFieldsRead, kScalarFieldCount);
  EXPECT_FALSE(r.software.declared.has_value());
}

TEST(DecodeMachineRecord, HardwareFieldsStopAtTheHardwareLength) {
  // A hardware length that ends inside the computer name: the fields after
  // it are not taken from the software item's bytes.
  TestMachine m;
  m.drives = {};
  std::vector<std::uint8_t> file = BuildMachineRecordFile(m);
  MachineRecord whole;
  DecodeMachineRecord(file, kEverything, whole);
  const auto* nameStart = reinterpret_cast<const std::uint8_t*>(whole.text(ScalarField::ComputerName).data());
  const std::size_t cut = static_cast<std::size_t>(nameStart - file.data()) - 6;
  file[4] = static_cast<std::uint8_t>(cut);
  file[5] = static_cast<std::uint8_t>(cut >> 8);
  MachineRecord r;
  DecodeMachineRecord(file, kEverything, r);
  EXPECT_EQ(r.scalarFieldsRead, static_cast<int>(ScalarField::IpAddress));
  EXPECT_FALSE(r.drives.declared.has_value());
}

TEST(DecodeMachineRecord, TooShortForTheHeaderHasNothing) {
  const std::vector<std::uint8_t> file = {0x10, 0x00, 0x02, 0x00, 0x08};
  MachineRecord r;
  DecodeMachineRecord(file, kEverything, r);
  EXPECT_EQ(r.scalarFieldsRead, 0);
  EXPECT_FALSE(r.software.declared.has_value());
}

}  // namespace
}  // namespace quorix::query

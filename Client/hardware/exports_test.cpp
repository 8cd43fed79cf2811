// The exported interface on the running machine: every Get function with its
// Free twin, releasing twice, null arguments. Run under memcheck in CI, which
// fails on anything a Free function leaves allocated.
#include "Client/hardware/hardware.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(Exports, ProcessorDetailsAndDoubleFree) {
  ProcessorDetails details{};
  EXPECT_NE(GetProcessorDetails(&details), 0);
  ASSERT_NE(details.speed, nullptr);
  EXPECT_NE(std::string(details.speed).find(" MHz"), std::string::npos);
  EXPECT_GE(details.numberOfProcessors, 1u);
  FreeProcessorDetails(&details);
  EXPECT_EQ(details.identifier, nullptr);
  EXPECT_EQ(details.speed, nullptr);
  EXPECT_EQ(details.vendor, nullptr);
  FreeProcessorDetails(&details);
}

TEST(Exports, SingleValues) {
  float memory = 0.0f;
  GetMemoryDetails(&memory);
  EXPECT_GT(memory, 0.0f);

  char address[20];
  std::memset(address, 'x', sizeof address);
  GetIpAddress(address);
  EXPECT_LT(std::strlen(address), 16u);

  WindowsDetails windows{};
  GetWindowsDetails(&windows);
  EXPECT_GT(std::strlen(windows.name), 0u);
  FreeWindowsDetails(&windows);
  FreeWindowsDetails(&windows);
  EXPECT_EQ(windows.ProductId, nullptr);

  ComputerUserDetails user{};
  GetComputerUser(&user);
  ASSERT_NE(user.computerName, nullptr);
  EXPECT_GT(std::strlen(user.computerName), 0u);
  FreeComputerUser(&user);
  FreeComputerUser(&user);
  EXPECT_EQ(user.computerName, nullptr);
  EXPECT_EQ(user.userName, nullptr);

  char* upTime = nullptr;
  GetSystemUpTime(&upTime);
  ASSERT_NE(upTime, nullptr);
  EXPECT_NE(std::string(upTime).find(" Days, "), std::string::npos);
  FreeSystemUpTime(&upTime);
  FreeSystemUpTime(&upTime);
  EXPECT_EQ(upTime, nullptr);
}

TEST(Exports, ListsReleaseTwiceHarmlessly) {
  DriveDetails* drives = nullptr;
  const int driveCount = GetDriveDetails(&drives);
  int walked = 0;
  for (DriveDetails* d = drives; d != nullptr; d = d->next) ++walked;
  EXPECT_EQ(walked, driveCount);
  FreeDriveDetails(&drives);
  FreeDriveDetails(&drives);
  EXPECT_EQ(drives, nullptr);

  PrinterDetails* printers = nullptr;
  const int printerCount = GetPrintersDetails(&printers);
  walked = 0;
  for (PrinterDetails* p = printers; p != nullptr; p = p->next) ++walked;
  EXPECT_EQ(walked, printerCount);
  FreePrintersDetails(&printers);
  FreePrintersDetails(&printers);
  EXPECT_EQ(printers, nullptr);

  DeviceClassNode* devices = nullptr;
  EXPECT_NE(GetDevicesDetails(&devices), 0);
  FreeDevicesDetails(&devices);
  FreeDevicesDetails(&devices);
  EXPECT_EQ(devices, nullptr);

  SoftwareNode* software = nullptr;
  GetSoftwareInfo(&software);
  FreeSoftwareInfo(&software);
  FreeSoftwareInfo(&software);
  EXPECT_EQ(software, nullptr);
}

TEST(Exports, PcInfoCopiesEveryText) {
  PcInfo info{};
  EXPECT_EQ(GetPcInfo(&info), 1);
  for (char* text : {info.processorIdentifier, info.processorSpeed, info.processorVendor,
                     info.windowsName, info.servicePack, info.ProductId, info.ProductKey,
                     info.RegisteredOrganization, info.RegisteredOwner, info.ipAddress,
                     info.computerName, info.userName}) {
    EXPECT_NE(text, nullptr);
  }
  FreePcInfo(&info);
  FreePcInfo(&info);
  EXPECT_EQ(info.userName, nullptr);
}

TEST(Exports, NullArgumentsTouchNothing) {
  EXPECT_EQ(GetProcessorDetails(nullptr), 0);
  GetMemoryDetails(nullptr);
  GetIpAddress(nullptr);
  EXPECT_NE(GetWindowsDetails(nullptr), 0);
  EXPECT_EQ(GetComputerUser(nullptr), 0);
  GetSystemUpTime(nullptr);
  EXPECT_EQ(GetPcInfo(nullptr), 0);
  EXPECT_EQ(GetDriveDetails(nullptr), 0);
  EXPECT_EQ(GetPrintersDetails(nullptr), 0);
  EXPECT_EQ(GetDevicesDetails(nullptr), 0);
  GetSoftwareInfo(nullptr);
  FreeProcessorDetails(nullptr);
  FreeWindowsDetails(nullptr);
  FreeComputerUser(nullptr);
  FreeSystemUpTime(nullptr);
  FreePcInfo(nullptr);
  FreeDriveDetails(nullptr);
  FreePrintersDetails(nullptr);
  FreeDevicesDetails(nullptr);
  FreeSoftwareInfo(nullptr);
}

}  // namespace

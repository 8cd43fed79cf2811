// The records are read field by field by the caller, compiled against the
// same header: every field sits right after the one before it, in the
// order the callers read them, with no padding.
#include <gtest/gtest.h>

#include <cstddef>

#include "Client/hardware/hardware.h"

namespace {

constexpr std::size_t P = sizeof(void*);

TEST(RecordLayout, ProcessorAndComputerUser) {
  EXPECT_EQ(offsetof(ProcessorDetails, speed), P);
  EXPECT_EQ(offsetof(ProcessorDetails, vendor), 2 * P);
  EXPECT_EQ(offsetof(ProcessorDetails, numberOfProcessors), 3 * P);
  EXPECT_EQ(sizeof(ProcessorDetails), 3 * P + 4);
  EXPECT_EQ(offsetof(ComputerUserDetails, userName), P);
  EXPECT_EQ(sizeof(ComputerUserDetails), 2 * P);
}

TEST(RecordLayout, WindowsDetails) {
  EXPECT_EQ(offsetof(WindowsDetails, majorVersion), 25u);
  EXPECT_EQ(offsetof(WindowsDetails, minorVersion), 29u);
  EXPECT_EQ(offsetof(WindowsDetails, buildNumber), 33u);
  EXPECT_EQ(offsetof(WindowsDetails, servicePack), 37u);
  EXPECT_EQ(offsetof(WindowsDetails, ProductId), 172u);
  EXPECT_EQ(offsetof(WindowsDetails, ProductKey), 172 + P);
  EXPECT_EQ(offsetof(WindowsDetails, RegisteredOrganization), 172 + 2 * P);
  EXPECT_EQ(offsetof(WindowsDetails, RegisteredOwner), 172 + 3 * P);
  EXPECT_EQ(sizeof(WindowsDetails), 172 + 4 * P);
}

TEST(RecordLayout, PcInfoHasTwelveTextsAndFiveNumbers) {
  EXPECT_EQ(offsetof(PcInfo, numberOfProcessors), 3 * P);
  EXPECT_EQ(offsetof(PcInfo, memoryMB), 3 * P + 4);
  EXPECT_EQ(offsetof(PcInfo, windowsName), 3 * P + 8);
  EXPECT_EQ(offsetof(PcInfo, majorVersion), 4 * P + 8);
  EXPECT_EQ(offsetof(PcInfo, servicePack), 4 * P + 20);
  EXPECT_EQ(offsetof(PcInfo, userName), 11 * P + 20);
  EXPECT_EQ(sizeof(PcInfo), 12 * P + 20);
}

TEST(RecordLayout, ListNodes) {
  EXPECT_EQ(offsetof(DriveDetails, totalGB), 5u);
  EXPECT_EQ(offsetof(DriveDetails, freeGB), 9u);
  EXPECT_EQ(offsetof(DriveDetails, type), 13u);
  EXPECT_EQ(offsetof(DriveDetails, next), 33u);
  EXPECT_EQ(sizeof(DriveDetails), 33 + P);

  EXPECT_EQ(offsetof(PrinterDetails, reserved), 2 * P);
  EXPECT_EQ(offsetof(PrinterDetails, location), 2 * P + 4);
  EXPECT_EQ(offsetof(PrinterDetails, status), 2 * P + 14);
  EXPECT_EQ(offsetof(PrinterDetails, next), 2 * P + 29);
  EXPECT_EQ(sizeof(PrinterDetails), 3 * P + 29);

  EXPECT_EQ(offsetof(DeviceClassNode, devices), P);
  EXPECT_EQ(offsetof(DeviceClassNode, next), 2 * P);
  EXPECT_EQ(offsetof(DeviceNode, Problem), 3 * P);
  EXPECT_EQ(offsetof(DeviceNode, Status), 3 * P + 4);
  EXPECT_EQ(offsetof(DeviceNode, next), 3 * P + 8);
  EXPECT_EQ(offsetof(SoftwareNode, next), P);
}

}  // namespace

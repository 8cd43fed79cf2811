// Test and benchmark builder for the query library: writes machine record
// files (a u16 total length followed by the inventory as a client sends it)
// into a temporary folder and builds query buffers as the client's query
// engine does, so a test states a folder of PCs and a query in a few lines.
//
// The bytes are written here from the record layout itself, independent of
// the library's decoder and of the client's inventory writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/testing/temp_folder.h"

namespace quorix::query::testing {

struct TestDrive {
  std::string name = "C:";
  float totalGb = 0;
  float freeGb = 0;
  std::string type = "Hard Drive";
};

struct TestPrinter {
  std::string name;
  std::string port = "LPT1:";
  std::uint8_t attribute = 0;
  std::string location = "Local";
  std::string status = "Ready";
};

struct TestDevice {
  std::string description;
  std::string friendlyName;
  std::string manufacturer;
  std::uint32_t problem = 0;
  std::uint32_t status = 0;
};

struct TestDeviceClass {
  std::string name;
  std::vector<TestDevice> devices;
};

// One PC's inventory, with plausible defaults for every field.
struct TestMachine {
  std::string processorName = "x86 Family 6 Model 8 Stepping 3";
  std::string processorSpeed = "733 MHz";
  std::string processorVendor = "GenuineIntel";
  std::uint16_t processorCount = 1;
  float memoryMb = 256.0f;
  std::string windowsName = "Windows 2000";
  std::uint32_t majorVersion = 5;
  std::uint32_t minorVersion = 0;
  std::uint32_t buildNumber = 2195;
  std::string servicePack = "Service Pack 2";
  std::string productId = "51873-OEM-0003972-24217";
  std::string productKey = "ABCDE-FGHIJ";
  std::string organization = "Orvane";
  std::string owner = "Office";
  std::string ipAddress = "198.18.0.10";
  std::string computerName = "PC";
  std::string userName = "user";
  std::vector<TestDrive> drives;
  std::vector<TestPrinter> printers;
  std::string upTime = " 3 Days,  5 Hours, 12 Minutes";
  std::vector<TestDeviceClass> deviceClasses;
  std::vector<std::string> software;
};

// The inventory (u16 item count 2, the hardware item and the software item,
// each with its u16 length), and the record file: a u16 total length and the
// inventory. Texts longer than 65,535 bytes are cut to fit their length.
std::vector<std::uint8_t> BuildInventoryBuffer(const TestMachine& machine);
std::vector<std::uint8_t> BuildMachineRecordFile(const TestMachine& machine);

// The query as the client's query engine packs it. Every field is a token
// ("*" applies nothing) except the printer attribute byte (0xFF applies
// nothing). Up to 127 software patterns, written in order.
struct TestQuery {
  std::string processorName = "*", processorSpeed = "*", processorVendor = "*", processorCount = "*",
              memoryMb = "*";
  std::string windowsName = "*", majorVersion = "*", minorVersion = "*", buildNumber = "*",
              servicePack = "*", productId = "*", productKey = "*", organization = "*",
              owner = "*";
  std::string ipAddress = "*", computerName = "*", userName = "*";
  std::string driveCount = "*", driveLetter = "*", driveTotal = "*", driveFree = "*",
              driveType = "*";
  std::string printerCount = "*", printerName = "*", printerPort = "*";
  std::uint8_t printerAttribute = 0xFF;
  std::string printerType = "*", printerStatus = "*";
  std::string upTime = "*";
  std::string deviceClassCount = "*";
  std::string deviceClass = "*", deviceCount = "*", deviceDescription = "*",
              deviceFriendlyName = "*", deviceManufacturer = "*", deviceProblem = "*",
              deviceStatus = "*";
  std::vector<std::string> software;
  // Written as the high byte of the software count; the library ignores it.
  std::uint8_t softwareCountHighByte = 0;
  // When set, written as the low byte of the software count instead of the
  // number of patterns.
  int softwareCountOverride = -1;
};

std::vector<std::uint8_t> BuildQueryBuffer(const TestQuery& query);

// Writes the record file of a machine into the folder under that name;
// false when it cannot be written.
bool WriteMachine(const quorix::testing::TempFolder& folder, const std::string& name, const TestMachine& machine);

}  // namespace quorix::query::testing

// The inventory of one PC as plain values: what an InventoryBuffer carries,
// field for field. The client builds it from the inventory library's
// records; the server's and the query library's tests build it in code; the
// buffer reader fills it from received bytes. A text the library left null
// is an empty string here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorix {

struct ReportDrive {
  std::string name;  // "C:"
  float totalGB = 0.0f;
  float freeGB = 0.0f;
  std::string type;  // "Hard Drive", "CD-ROM Drive", "Floppy Drive"

  bool operator==(const ReportDrive&) const = default;
};

struct ReportPrinter {
  std::string name;
  std::string port;
  std::uint8_t reserved = 0;  // low byte of the library's unused word
  std::string location;       // "Network", "Local" or empty
  std::string status;         // "Ready", "Busy", ...

  bool operator==(const ReportPrinter&) const = default;
};

struct ReportDevice {
  std::string deviceDesc;
  std::string friendlyName;
  std::string manufacturer;
  std::uint32_t problem = 0;
  std::uint32_t status = 0;

  bool operator==(const ReportDevice&) const = default;
};

struct ReportDeviceClass {
  std::string name;
  std::vector<ReportDevice> devices;

  bool operator==(const ReportDeviceClass&) const = default;
};

struct InventoryReport {
  // Hardware item, in buffer order.
  std::string processorIdentifier;
  std::string processorSpeed;  // "%d MHz"
  std::string processorVendor;
  std::uint16_t processorCount = 0;
  float memoryMB = 0.0f;
  std::string windowsName;
  std::uint32_t majorVersion = 0;
  std::uint32_t minorVersion = 0;
  std::uint32_t buildNumber = 0;
  std::string servicePack;
  std::string productId;
  std::string productKey;
  std::string registeredOrganization;
  std::string registeredOwner;
  std::string ipAddress;
  std::string computerName;
  std::string userName;
  std::vector<ReportDrive> drives;
  std::vector<ReportPrinter> printers;
  std::string upTime;
  std::vector<ReportDeviceClass> deviceClasses;
  // Software item.
  std::vector<std::string> software;

  bool operator==(const InventoryReport&) const = default;
};

}  // namespace quorix

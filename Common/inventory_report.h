// The inventory of one PC as plain values: what an InventoryBuffer carries,
// field for field (layout in inventory_buffer.h).
//
// Every entry is described once, over its text type: with std::string it
// owns its texts (the client builds an InventoryReport from the inventory
// library's records, tests build one in code, readInventoryBuffer fills one
// from received bytes); with std::string_view its texts point into the bytes
// it was read from (the readers that pick single fields or filter records
// and keep no copy). A text the library left null is an empty string here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorix {

// The hardware item's seventeen single-value fields, in buffer order.
template <class Text>
struct InventoryScalars {
  Text processorIdentifier;
  Text processorSpeed;  // "%d MHz"
  Text processorVendor;
  std::uint16_t processorCount = 0;
  float memoryMB = 0.0f;
  Text windowsName;
  std::uint32_t majorVersion = 0;
  std::uint32_t minorVersion = 0;
  std::uint32_t buildNumber = 0;
  Text servicePack;
  Text productId;
  Text productKey;
  Text registeredOrganization;
  Text registeredOwner;
  Text ipAddress;
  Text computerName;
  Text userName;

  bool operator==(const InventoryScalars&) const = default;
};

// The single-value fields numbered from 1 in buffer order (the query's
// criteria 1 to 17 test field N each; the server reads three of them).
enum class ScalarField : std::uint8_t {
  ProcessorIdentifier = 1,
  ProcessorSpeed,
  ProcessorVendor,
  ProcessorCount,
  MemorySize,
  WindowsName,
  MajorVersion,
  MinorVersion,
  BuildNumber,
  ServicePack,
  ProductId,
  ProductKey,
  RegisteredOrganization,
  RegisteredOwner,
  IpAddress,
  ComputerName,
  UserName,
};
inline constexpr int kScalarFieldCount = 17;

// The text of a text field; null for the five number fields.
template <class Text>
const Text* scalarText(const InventoryScalars<Text>& s, ScalarField field) {
  switch (field) {
    case ScalarField::ProcessorIdentifier: return &s.processorIdentifier;
    case ScalarField::ProcessorSpeed: return &s.processorSpeed;
    case ScalarField::ProcessorVendor: return &s.processorVendor;
    case ScalarField::WindowsName: return &s.windowsName;
    case ScalarField::ServicePack: return &s.servicePack;
    case ScalarField::ProductId: return &s.productId;
    case ScalarField::ProductKey: return &s.productKey;
    case ScalarField::RegisteredOrganization: return &s.registeredOrganization;
    case ScalarField::RegisteredOwner: return &s.registeredOwner;
    case ScalarField::IpAddress: return &s.ipAddress;
    case ScalarField::ComputerName: return &s.computerName;
    case ScalarField::UserName: return &s.userName;
    case ScalarField::ProcessorCount:
    case ScalarField::MemorySize:
    case ScalarField::MajorVersion:
    case ScalarField::MinorVersion:
    case ScalarField::BuildNumber: break;
  }
  return nullptr;
}

template <class Text>
struct InventoryDrive {
  Text name;  // "C:"
  float totalGB = 0.0f;
  float freeGB = 0.0f;
  Text type;  // "Hard Drive", "CD-ROM Drive", "Floppy Drive"

  bool operator==(const InventoryDrive&) const = default;
};

template <class Text>
struct InventoryPrinter {
  Text name;
  Text port;
  std::uint8_t attribute = 0;  // low byte of the library's unused printer word
  Text location;              // "Network", "Local" or empty
  Text status;                // "Ready", "Busy", ...

  bool operator==(const InventoryPrinter&) const = default;
};

template <class Text>
struct InventoryDevice {
  Text deviceDesc;
  Text friendlyName;
  Text manufacturer;
  std::uint32_t problem = 0;
  std::uint32_t status = 0;

  bool operator==(const InventoryDevice&) const = default;
};

using ReportDrive = InventoryDrive<std::string>;
using ReportPrinter = InventoryPrinter<std::string>;
using ReportDevice = InventoryDevice<std::string>;

struct ReportDeviceClass {
  std::string name;
  std::vector<ReportDevice> devices;

  bool operator==(const ReportDeviceClass&) const = default;
};

struct InventoryReport : InventoryScalars<std::string> {
  // The rest of the hardware item, in buffer order.
  std::vector<ReportDrive> drives;
  std::vector<ReportPrinter> printers;
  std::string upTime;
  std::vector<ReportDeviceClass> deviceClasses;
  // The software item.
  std::vector<std::string> software;

  bool operator==(const InventoryReport&) const = default;
};

}  // namespace quorix

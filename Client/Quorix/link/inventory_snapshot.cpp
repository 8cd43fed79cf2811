#include "Client/Quorix/link/inventory_snapshot.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "Client/Quorix/records/code_page_1252.h"

namespace quorix {

namespace {

// The library's texts are the system's, in UTF-8; the report carries 8-bit
// text of code page 1252, as every record and request does.
std::string textOf(const char* text) { return text != nullptr ? client::cp1252FromUtf8(text) : std::string(); }

// An inline text field, which may lack its terminator if a writer filled it
// to the brim.
template <std::size_t N>
std::string inlineText(const char (&field)[N]) {
  return client::cp1252FromUtf8(std::string_view(field, strnlen(field, N)));
}

}  // namespace

InventoryReport reportFromRecords(const InventoryRecords& records) {
  InventoryReport r;
  r.processorIdentifier = textOf(records.processor.identifier);
  r.processorSpeed = textOf(records.processor.speed);
  r.processorVendor = textOf(records.processor.vendor);
  r.processorCount = static_cast<std::uint16_t>(std::min<std::uint32_t>(records.processor.numberOfProcessors, 0xFFFF));
  r.memoryMB = records.memoryMB;
  r.windowsName = inlineText(records.windows.name);
  r.majorVersion = records.windows.majorVersion;
  r.minorVersion = records.windows.minorVersion;
  r.buildNumber = records.windows.buildNumber;
  r.servicePack = inlineText(records.windows.servicePack);
  r.productId = textOf(records.windows.ProductId);
  r.productKey = textOf(records.windows.ProductKey);
  r.registeredOrganization = textOf(records.windows.RegisteredOrganization);
  r.registeredOwner = textOf(records.windows.RegisteredOwner);
  r.ipAddress = inlineText(records.ipAddress);
  r.computerName = textOf(records.computerUser.computerName);
  r.userName = textOf(records.computerUser.userName);

  std::uint32_t taken = 0;
  for (const DriveDetails* d = records.drives; d != nullptr && taken < records.driveCount;
       d = d->next, ++taken) {
    r.drives.push_back({inlineText(d->name), d->totalGB, d->freeGB, inlineText(d->type)});
  }
  taken = 0;
  for (const PrinterDetails* p = records.printers; p != nullptr && taken < records.printerCount;
       p = p->next, ++taken) {
    r.printers.push_back({textOf(p->name), textOf(p->port), static_cast<std::uint8_t>(p->reserved & 0xFF),
                          inlineText(p->location), inlineText(p->status)});
  }
  r.upTime = textOf(records.upTime);
  for (const DeviceClassNode* c = records.deviceClasses; c != nullptr; c = c->next) {
    ReportDeviceClass& deviceClass = r.deviceClasses.emplace_back();
    deviceClass.name = textOf(c->className);
    for (const DeviceNode* d = c->devices; d != nullptr; d = d->next) {
      deviceClass.devices.push_back({textOf(d->DeviceDesc), textOf(d->FriendlyName),
                                     textOf(d->Manufacturer), d->Problem, d->Status});
    }
  }
  for (const SoftwareNode* s = records.software; s != nullptr; s = s->next) {
    r.software.push_back(textOf(s->name));
  }
  return r;
}

InventorySnapshot::~InventorySnapshot() {
  releaseBuffer();
  Release();
}

void InventorySnapshot::Collect() {
  Release();
  records_.drives = nullptr;
  records_.printers = nullptr;
  records_.deviceClasses = nullptr;
  records_.software = nullptr;
  GetProcessorDetails(&records_.processor);
  GetMemoryDetails(&records_.memoryMB);
  GetWindowsDetails(&records_.windows);
  GetIpAddress(records_.ipAddress);
  GetComputerUser(&records_.computerUser);
  records_.driveCount = static_cast<std::uint32_t>(std::max(GetDriveDetails(&records_.drives), 0));
  records_.printerCount = static_cast<std::uint32_t>(std::max(GetPrintersDetails(&records_.printers), 0));
  GetSystemUpTime(&records_.upTime);
  GetDevicesDetails(&records_.deviceClasses);
  GetSoftwareInfo(&records_.software);
  releaseBuffer();
}

InventoryWriteResult InventorySnapshot::Serialize() {
  releaseBuffer();
  try {
    return writeInventoryBuffer(reportFromRecords(records_), buffer_);
  } catch (const std::bad_alloc&) {
    releaseBuffer();
    return InventoryWriteResult::OutOfMemory;
  }
}

void InventorySnapshot::releaseBuffer() {
  buffer_.clear();
  buffer_.shrink_to_fit();
}

void InventorySnapshot::Release() {
  FreeProcessorDetails(&records_.processor);
  FreeWindowsDetails(&records_.windows);
  FreeComputerUser(&records_.computerUser);
  FreeDriveDetails(&records_.drives);
  FreePrintersDetails(&records_.printers);
  FreeSystemUpTime(&records_.upTime);
  FreeDevicesDetails(&records_.deviceClasses);
  FreeSoftwareInfo(&records_.software);
  records_ = InventoryRecords{};
}

}  // namespace quorix

// Reports built in code for the buffer tests.
#pragma once

#include <string>

#include "Common/inventory_report.h"

namespace quorix::testing {

// A small report with one entry in every list and some empty texts.
inline InventoryReport smallReport() {
  InventoryReport r;
  r.processorIdentifier = "P6";
  r.processorSpeed = "9 MHz";
  r.processorCount = 2;
  r.memoryMB = 512.0f;
  r.windowsName = "Linux";
  r.majorVersion = 6;
  r.minorVersion = 1;
  r.buildNumber = 0x102;
  r.servicePack = "sp";
  r.productId = "id";
  r.registeredOwner = "o";
  r.ipAddress = "10.0.0.1";
  r.computerName = "pc";
  r.userName = "u";
  r.drives = {{"C:", 1.5f, 0.25f, "Hard Drive"}};
  r.printers = {{"lp", "", 7, "Local", "Ready"}};
  r.upTime = "up";
  r.deviceClasses = {{"Net", {{"eth", "", "X", 28, 10}}}};
  r.software = {"a", "bc"};
  return r;
}

}  // namespace quorix::testing

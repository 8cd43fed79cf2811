// The library's exported C interface: each export runs its collector over
// the running system. No exception crosses this boundary: a failure inside
// (out of memory in the standard library) ends the call with its failure
// result, and the Get functions build their records only after everything
// that could throw, so nothing is left half-owned.
#include <cerrno>

#include "Client/hardware/hardware.h"
#include "collectors.h"

namespace hw = quorix::hardware;

extern "C" {

int GetProcessorDetails(ProcessorDetails* details) {
  try {
    return hw::collectProcessorDetails(hw::SystemRoot::real(), details);
  } catch (...) {
    return 0;
  }
}

void FreeProcessorDetails(ProcessorDetails* details) { hw::releaseProcessorDetails(details); }

void GetMemoryDetails(float* memoryMB) {
  try {
    hw::collectMemoryDetails(hw::SystemRoot::real(), memoryMB);
  } catch (...) {
    if (memoryMB != nullptr) *memoryMB = 0.0f;
  }
}

void GetIpAddress(char* buffer) {
  try {
    hw::collectIpAddress(hw::SystemRoot::real(), buffer);
  } catch (...) {
    if (buffer != nullptr) buffer[0] = '\0';
  }
}

int GetWindowsDetails(WindowsDetails* details) {
  try {
    return hw::collectWindowsDetails(hw::SystemRoot::real(), details);
  } catch (...) {
    return ENOMEM;
  }
}

void FreeWindowsDetails(WindowsDetails* details) { hw::releaseWindowsDetails(details); }

int GetComputerUser(ComputerUserDetails* details) {
  try {
    return hw::collectComputerUser(hw::SystemRoot::real(), details);
  } catch (...) {
    return 0;
  }
}

void FreeComputerUser(ComputerUserDetails* details) { hw::releaseComputerUser(details); }

void GetSystemUpTime(char** upTime) {
  try {
    hw::collectSystemUpTime(hw::SystemRoot::real(), upTime);
  } catch (...) {
  }
}

void FreeSystemUpTime(char** upTime) { hw::releaseSystemUpTime(upTime); }

int GetPcInfo(PcInfo* info) {
  try {
    return hw::collectPcInfo(hw::SystemRoot::real(), info);
  } catch (...) {
    return 0;
  }
}

void FreePcInfo(PcInfo* info) { hw::releasePcInfo(info); }

int GetDriveDetails(DriveDetails** head) {
  try {
    return hw::collectDriveDetails(hw::SystemRoot::real(), head);
  } catch (...) {
    return 0;
  }
}

void FreeDriveDetails(DriveDetails** head) { hw::releaseDriveDetails(head); }

int GetPrintersDetails(PrinterDetails** head) {
  try {
    return hw::collectPrinterDetails(hw::SystemRoot::real(), head);
  } catch (...) {
    return 0;
  }
}

void FreePrintersDetails(PrinterDetails** head) { hw::releasePrinterDetails(head); }

int GetDevicesDetails(DeviceClassNode** head) {
  try {
    return hw::collectDeviceDetails(hw::SystemRoot::real(), head);
  } catch (...) {
    return 0;
  }
}

void FreeDevicesDetails(DeviceClassNode** head) { hw::releaseDeviceDetails(head); }

void GetSoftwareInfo(SoftwareNode** head) {
  try {
    hw::collectSoftwareInfo(hw::SystemRoot::real(), head);
  } catch (...) {
  }
}

void FreeSoftwareInfo(SoftwareNode** head) { hw::releaseSoftwareInfo(head); }

}  // extern "C"

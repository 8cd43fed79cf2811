// The library's internal interface: every exported Get function is one of
// these collectors run over SystemRoot::real(); tests run them over fixture
// trees. Each has the result and the ownership rules of its export; the
// release functions are the Free exports.
#pragma once

#include "Client/hardware/hardware.h"
#include "system_root.h"

namespace quorix::hardware {

int collectProcessorDetails(const SystemRoot& root, ProcessorDetails* details);
void releaseProcessorDetails(ProcessorDetails* details);

void collectMemoryDetails(const SystemRoot& root, float* memoryMB);

void collectIpAddress(const SystemRoot& root, char* buffer);

int collectWindowsDetails(const SystemRoot& root, WindowsDetails* details);
void releaseWindowsDetails(WindowsDetails* details);

int collectComputerUser(const SystemRoot& root, ComputerUserDetails* details);
void releaseComputerUser(ComputerUserDetails* details);

void collectSystemUpTime(const SystemRoot& root, char** upTime);
void releaseSystemUpTime(char** upTime);

int collectPcInfo(const SystemRoot& root, PcInfo* info);
void releasePcInfo(PcInfo* info);

int collectDriveDetails(const SystemRoot& root, DriveDetails** head);
void releaseDriveDetails(DriveDetails** head);

int collectPrinterDetails(const SystemRoot& root, PrinterDetails** head);
void releasePrinterDetails(PrinterDetails** head);

int collectDeviceDetails(const SystemRoot& root, DeviceClassNode** head);
void releaseDeviceDetails(DeviceClassNode** head);

void collectSoftwareInfo(const SystemRoot& root, SoftwareNode** head);
void releaseSoftwareInfo(SoftwareNode** head);

}  // namespace quorix::hardware

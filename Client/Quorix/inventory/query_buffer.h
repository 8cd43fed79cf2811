// The query as it travels: the 42 criteria slots of a query, their trimming,
// and how they become the packed QueryBuffer (Common/query_buffer.h) that
// the server hands unchanged to the query library.
//
// Which slot fills which place of the buffer:
//   tokens 1-14   slots 1 (speed: slot 2 + " MHz"), 3 .. 14 in order
//   tokens 15-17  slots 17, 15, 16 (IP address, computer name, user name)
//   tokens 18.1-5 slots 21, 23, 25, 24, 22 (drives)
//   tokens 19.1-3 slots 27, 29, 30 (printers), then the raw byte 0xFF,
//   tokens 19.5-6 slots 28, 31
//   token 20      the up-time text built from slots 18, 19, 20 ("*" when 18 is)
//   tokens 21-22  slots 32 .. 39 (device classes and devices)
//   software      slots 40-42 that are not "*", in order
// Slot 26 (the total disk capacity) is never sent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Client/Quorix/inventory/query_records.h"
#include "Common/query_buffer.h"

namespace quorix::client {

// The slots of QueryCriteria, numbered from 1 as the query pages fill them.
enum QuerySlot : std::size_t {
  kSlotProcessorType = 1,
  kSlotProcessorSpeed,
  kSlotProcessorVendor,
  kSlotProcessorCount,
  kSlotMemorySize,
  kSlotWindowsName,
  kSlotWindowsMajor,
  kSlotWindowsMinor,
  kSlotWindowsBuild,
  kSlotWindowsAdditionalInfo,
  kSlotProductId,
  kSlotProductKey,
  kSlotRegisteredOrganisation,
  kSlotRegisteredOwner,
  kSlotComputerName,
  kSlotUserName,
  kSlotIpAddress,
  kSlotUpTimeDays,
  kSlotUpTimeHours,
  kSlotUpTimeMinutes,
  kSlotDriveCount,
  kSlotDriveType,
  kSlotDriveLetter,
  kSlotDriveFree,
  kSlotDriveTotal,
  kSlotTotalDiskCapacity,
  kSlotPrinterCount,
  kSlotPrinterType,
  kSlotPrinterName,
  kSlotPrinterPort,
  kSlotPrinterStatus,
  kSlotDeviceClassCount,
  kSlotDeviceClass,
  kSlotDeviceCount,
  kSlotDeviceDescription,
  kSlotDeviceFriendlyName,
  kSlotDeviceManufacturer,
  kSlotDeviceProblem,
  kSlotDeviceStatus,
  kSlotSoftware1,
  kSlotSoftware2,
  kSlotSoftware3,
};

inline std::string& criterion(QueryCriteria& criteria, QuerySlot slot) { return criteria.criteria[slot - 1]; }
inline const std::string& criterion(const QueryCriteria& criteria, QuerySlot slot) {
  return criteria.criteria[slot - 1];
}

// Removes leading and trailing white space from every slot, then puts one
// blank in front of a one-character days value other than "*" and in front
// of one-character hours and minutes, so a typed "3" matches the stored
// up-time text " 3 Days".
void TrimCriteria(QueryCriteria& criteria);

// The processor speed token: slot 2 and " MHz", or "*".
std::string SpeedToken(const QueryCriteria& criteria);
// The up-time token: "<days> Days, <hours> Hours, <minutes> Minutes", or "*"
// when the days are "*".
std::string UpTimeToken(const QueryCriteria& criteria);

// The buffer's size in bytes, computed without limits (it may exceed what
// BuildQueryRequest accepts).
std::size_t QueryRequestSize(const QueryCriteria& criteria);

// Packs the criteria as laid out above. Ok with the bytes in out; otherwise
// out is left empty and nothing is sent or saved.
QueryBufferResult BuildQueryRequest(const QueryCriteria& criteria, std::vector<std::uint8_t>& out);

}  // namespace quorix::client

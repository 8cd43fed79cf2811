#include "Client/Quorix/inventory/query_buffer.h"

#include <array>
#include <string_view>

namespace quorix::client {
namespace {

constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

void trimWhiteSpace(std::string& text) {
  const std::size_t first = text.find_first_not_of(kWhiteSpace);
  if (first == std::string::npos) {
    text.clear();
    return;
  }
  const std::size_t last = text.find_last_not_of(kWhiteSpace);
  text = text.substr(first, last - first + 1);
}

bool isAny(const std::string& text) { return text == kAnyValue; }

// Criteria 3 to 17 of the buffer: the slot each takes as it stands.
constexpr std::array<QuerySlot, 15> kScalarSlots = {
    kSlotProcessorVendor, kSlotProcessorCount,  kSlotMemorySize,    kSlotWindowsName,
    kSlotWindowsMajor,    kSlotWindowsMinor,    kSlotWindowsBuild,  kSlotWindowsAdditionalInfo,
    kSlotProductId,       kSlotProductKey,      kSlotRegisteredOrganisation,
    kSlotRegisteredOwner, kSlotIpAddress,       kSlotComputerName,  kSlotUserName,
};

constexpr std::array<QuerySlot, 3> kSoftwareSlots = {kSlotSoftware1, kSlotSoftware2, kSlotSoftware3};

// The criteria in their places of the buffer, the printer attribute byte
// left unapplied.
QueryRequest requestFromCriteria(const QueryCriteria& criteria) {
  const auto slot = [&](QuerySlot which) -> const std::string& { return criterion(criteria, which); };
  QueryRequest request;
  request.scalar[0] = slot(kSlotProcessorType);
  request.scalar[1] = SpeedToken(criteria);
  for (std::size_t i = 0; i < kScalarSlots.size(); ++i) request.scalar[2 + i] = slot(kScalarSlots[i]);
  request.drives = {slot(kSlotDriveCount), slot(kSlotDriveLetter), slot(kSlotDriveTotal), slot(kSlotDriveFree),
                    slot(kSlotDriveType)};
  PrinterCriterion& printers = request.printers;
  printers.count = slot(kSlotPrinterCount);
  printers.name = slot(kSlotPrinterName);
  printers.port = slot(kSlotPrinterPort);
  printers.attributeByte = kPrinterAttributeAny;
  printers.type = slot(kSlotPrinterType);
  printers.status = slot(kSlotPrinterStatus);
  request.upTime = UpTimeToken(criteria);
  request.deviceClassCount = slot(kSlotDeviceClassCount);
  request.devices = {slot(kSlotDeviceClass),       slot(kSlotDeviceCount),        slot(kSlotDeviceDescription),
                     slot(kSlotDeviceFriendlyName), slot(kSlotDeviceManufacturer), slot(kSlotDeviceProblem),
                     slot(kSlotDeviceStatus)};
  for (QuerySlot software : kSoftwareSlots) {
    if (!isAny(slot(software))) request.software.push_back(slot(software));
  }
  return request;
}

}  // namespace

void TrimCriteria(QueryCriteria& criteria) {
  for (std::string& slot : criteria.criteria) trimWhiteSpace(slot);
  std::string& days = criterion(criteria, kSlotUpTimeDays);
  if (days.size() == 1 && !isAny(days)) days.insert(0, 1, ' ');
  for (QuerySlot slot : {kSlotUpTimeHours, kSlotUpTimeMinutes}) {
    std::string& value = criterion(criteria, slot);
    if (value.size() == 1) value.insert(0, 1, ' ');
  }
}

std::string SpeedToken(const QueryCriteria& criteria) {
  const std::string& speed = criterion(criteria, kSlotProcessorSpeed);
  return isAny(speed) ? speed : speed + " MHz";
}

std::string UpTimeToken(const QueryCriteria& criteria) {
  const std::string& days = criterion(criteria, kSlotUpTimeDays);
  if (isAny(days)) return days;
  return days + " Days, " + criterion(criteria, kSlotUpTimeHours) + " Hours, " +
         criterion(criteria, kSlotUpTimeMinutes) + " Minutes";
}

std::size_t QueryRequestSize(const QueryCriteria& criteria) {
  return queryBufferSize(requestFromCriteria(criteria));
}

QueryBufferResult BuildQueryRequest(const QueryCriteria& criteria, std::vector<std::uint8_t>& out) {
  return encodeQueryBuffer(requestFromCriteria(criteria), out);
}

}  // namespace quorix::client

#include "Client/Quorix/inventory/query_result_text.h"

#include "Client/Quorix/inventory/network_tree.h"
#include "Client/Quorix/inventory/query_buffer.h"

namespace quorix::client {
namespace {

struct SummaryLine {
  QuerySlot slot;
  const char* prefix;
};

struct SummarySection {
  const char* heading;
  std::vector<QuerySlot> tested;
  std::vector<SummaryLine> lines;
};

const std::vector<SummarySection>& sections() {
  static const std::vector<SummarySection> kSections = {
      {"Processor",
       {kSlotProcessorType, kSlotProcessorSpeed, kSlotProcessorVendor, kSlotProcessorCount},
       {{kSlotProcessorType, "\r\n \tName : "},
        {kSlotProcessorSpeed, "\r\n \tSpeed : "},
        {kSlotProcessorVendor, "\r\n \tVendor : "},
        {kSlotProcessorCount, "\r\n \tNo of processors : "}}},
      {"\r\nMemory", {kSlotMemorySize}, {{kSlotMemorySize, "\r\n \tSize : "}}},
      {"\r\nWindows",
       {kSlotWindowsName, kSlotWindowsMajor, kSlotWindowsMinor, kSlotWindowsBuild, kSlotWindowsAdditionalInfo,
        kSlotProductId, kSlotProductKey, kSlotRegisteredOrganisation, kSlotRegisteredOwner},
       {{kSlotWindowsName, "\r\n \tVersion : "},
        {kSlotWindowsMajor, "\r\n \tMajor Version : "},
        {kSlotWindowsMinor, "\r\n \tMinor Version : "},
        {kSlotWindowsBuild, "\r\n \tBuild No : "},
        {kSlotWindowsAdditionalInfo, "\r\n \tAdditional Info : "},
        {kSlotProductId, "\r\n \tProduct Id : "},
        {kSlotProductKey, "\r\n \tProduct Key : "},
        {kSlotRegisteredOrganisation, "\r\n \tRegistered Org : "},
        {kSlotRegisteredOwner, "\r\n \tRegistered User : "}}},
      {"\r\nComputer",
       {kSlotIpAddress, kSlotComputerName, kSlotUserName, kSlotUpTimeDays},
       {{kSlotIpAddress, "\r\n \tIP Address : "},
        {kSlotComputerName, "\r\n \tName : "},
        {kSlotUserName, "\r\n \tUser : "},
        {kSlotUpTimeDays, "\r\n \tUp Time : "}}},
      {"\r\nDrive",
       {kSlotDriveCount, kSlotDriveType, kSlotDriveLetter, kSlotDriveFree, kSlotDriveTotal},
       {{kSlotDriveCount, "\r\n \tNo Of Drives : "},
        {kSlotDriveType, "\r\n \tDrive Type : "},
        {kSlotDriveLetter, "\r\n \tDrive Letter : "},
        {kSlotDriveTotal, "\r\n \tDrive Total Memory : "},
        {kSlotDriveFree, "\r\n \tDrive Free Memory : "}}},
      {"\r\nPrinter",
       {kSlotPrinterCount, kSlotPrinterType, kSlotPrinterName, kSlotPrinterPort, kSlotPrinterStatus},
       {{kSlotPrinterCount, "\r\n \tNo Of Printers : "},
        {kSlotPrinterType, "\r\n \tType : "},
        {kSlotPrinterName, "\r\n \tName : "},
        {kSlotPrinterPort, "\r\n \tPath : "},
        {kSlotPrinterStatus, "\r\n \tStatus : "}}},
      {"\r\nDevice",
       {kSlotDeviceClassCount, kSlotDeviceClass, kSlotDeviceCount, kSlotDeviceDescription, kSlotDeviceFriendlyName,
        kSlotDeviceManufacturer},
       {{kSlotDeviceClassCount, "\r\n \tNo Of Device Types : "},
        {kSlotDeviceClass, "\r\n \tType : "},
        {kSlotDeviceCount, "\r\n \tNo Of Devices : "},
        {kSlotDeviceDescription, "\r\n \tName : "},
        {kSlotDeviceFriendlyName, "\r\n \tFriendly Name : "},
        {kSlotDeviceManufacturer, "\r\n \tManufacturer : "}}},
      {"\r\nSoftware",
       {kSlotSoftware1, kSlotSoftware2, kSlotSoftware3},
       {{kSlotSoftware1, "\r\n \tSoftware 1 : "},
        {kSlotSoftware2, "\r\n \tSoftware 2 : "},
        {kSlotSoftware3, "\r\n \tSoftware 3 : "}}},
  };
  return kSections;
}

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::string BuildSummary(const QueryCriteria& given) {
  QueryCriteria criteria = given;
  // The days are shown without the blank the engine put in front of them;
  // the hours and minutes keep theirs.
  criterion(criteria, kSlotUpTimeDays) = trimmed(criterion(criteria, kSlotUpTimeDays));
  std::string summary;
  for (const SummarySection& section : sections()) {
    bool applied = false;
    for (QuerySlot slot : section.tested) applied = applied || criterion(criteria, slot) != kAnyValue;
    if (!applied) continue;
    summary += section.heading;
    for (const SummaryLine& line : section.lines) {
      const std::string& value = criterion(criteria, line.slot);
      if (value == kAnyValue) continue;
      summary += line.prefix;
      if (line.slot == kSlotUpTimeDays) {
        summary += value + " Days, " + criterion(criteria, kSlotUpTimeHours) + " Hours, " +
                   criterion(criteria, kSlotUpTimeMinutes) + " Minutes";
      } else {
        summary += value;
      }
    }
  }
  return summary;
}

void NormaliseResultList(std::string& result) {
  if (result.empty()) return;
  result += ';';
  for (std::size_t at = result.find(";;"); at != std::string::npos; at = result.find(";;", at)) {
    result.erase(at, 1);
  }
}

std::vector<std::string> ResultListNames(const std::string& normalised) { return ResultNames(normalised); }

}  // namespace quorix::client

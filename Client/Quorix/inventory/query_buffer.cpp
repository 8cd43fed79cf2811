#include "Client/Quorix/inventory/query_buffer.h"

#include <array>
#include <string_view>

#include "Common/byte_codec.h"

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

// One entry of the buffer before the software names: a slot taken as it
// stands, one of the two built tokens, or the raw printer attribute byte.
enum class Piece { Slot, Speed, UpTime, AttributeByte };
struct Entry {
  Piece piece;
  QuerySlot slot;
};

constexpr Entry slotEntry(QuerySlot slot) { return {Piece::Slot, slot}; }

// The buffer in order; the library reads it in exactly this order.
constexpr std::array<Entry, 37> kLayout = {{
    slotEntry(kSlotProcessorType),
    {Piece::Speed, kSlotProcessorSpeed},
    slotEntry(kSlotProcessorVendor),
    slotEntry(kSlotProcessorCount),
    slotEntry(kSlotMemorySize),
    slotEntry(kSlotWindowsName),
    slotEntry(kSlotWindowsMajor),
    slotEntry(kSlotWindowsMinor),
    slotEntry(kSlotWindowsBuild),
    slotEntry(kSlotWindowsAdditionalInfo),
    slotEntry(kSlotProductId),
    slotEntry(kSlotProductKey),
    slotEntry(kSlotRegisteredOrganisation),
    slotEntry(kSlotRegisteredOwner),
    slotEntry(kSlotIpAddress),
    slotEntry(kSlotComputerName),
    slotEntry(kSlotUserName),
    slotEntry(kSlotDriveCount),
    slotEntry(kSlotDriveLetter),
    slotEntry(kSlotDriveTotal),
    slotEntry(kSlotDriveFree),
    slotEntry(kSlotDriveType),
    slotEntry(kSlotPrinterCount),
    slotEntry(kSlotPrinterName),
    slotEntry(kSlotPrinterPort),
    {Piece::AttributeByte, kSlotPrinterStatus},
    slotEntry(kSlotPrinterType),
    slotEntry(kSlotPrinterStatus),
    {Piece::UpTime, kSlotUpTimeDays},
    slotEntry(kSlotDeviceClassCount),
    slotEntry(kSlotDeviceClass),
    slotEntry(kSlotDeviceCount),
    slotEntry(kSlotDeviceDescription),
    slotEntry(kSlotDeviceFriendlyName),
    slotEntry(kSlotDeviceManufacturer),
    slotEntry(kSlotDeviceProblem),
    slotEntry(kSlotDeviceStatus),
}};

constexpr std::array<QuerySlot, 3> kSoftwareSlots = {kSlotSoftware1, kSlotSoftware2, kSlotSoftware3};

std::string tokenOf(const QueryCriteria& criteria, const Entry& entry) {
  switch (entry.piece) {
    case Piece::Speed: return SpeedToken(criteria);
    case Piece::UpTime: return UpTimeToken(criteria);
    case Piece::Slot:
    case Piece::AttributeByte: break;
  }
  return criterion(criteria, entry.slot);
}

}  // namespace

const char* describe(QueryBufferResult result) {
  switch (result) {
    case QueryBufferResult::Ok: return "ok";
    case QueryBufferResult::TokenTooLong: return "a query field is longer than 65,535 bytes";
    case QueryBufferResult::BufferTooLong: return "the query is longer than 65,535 bytes";
  }
  return "unknown";
}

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
  std::size_t size = 2;  // the software count
  for (const Entry& entry : kLayout) {
    size += entry.piece == Piece::AttributeByte ? 1 : 2 + tokenOf(criteria, entry).size();
  }
  for (QuerySlot slot : kSoftwareSlots) {
    const std::string& name = criterion(criteria, slot);
    if (!isAny(name)) size += 2 + name.size();
  }
  return size;
}

QueryBufferResult BuildQueryRequest(const QueryCriteria& criteria, std::vector<std::uint8_t>& out) {
  out.clear();
  ByteWriter writer;
  for (const Entry& entry : kLayout) {
    if (entry.piece == Piece::AttributeByte) {
      writer.writeU8(kPrinterAttributeAny);
    } else if (!writer.writeString16(tokenOf(criteria, entry))) {
      return QueryBufferResult::TokenTooLong;
    }
  }
  std::uint16_t softwareCount = 0;
  for (QuerySlot slot : kSoftwareSlots) {
    if (!isAny(criterion(criteria, slot))) ++softwareCount;
  }
  writer.writeU16(softwareCount);
  for (QuerySlot slot : kSoftwareSlots) {
    const std::string& name = criterion(criteria, slot);
    if (!isAny(name) && !writer.writeString16(name)) return QueryBufferResult::TokenTooLong;
  }
  if (writer.size() > kMaxQueryBufferBytes) return QueryBufferResult::BufferTooLong;
  out = writer.take();
  return QueryBufferResult::Ok;
}

}  // namespace quorix::client

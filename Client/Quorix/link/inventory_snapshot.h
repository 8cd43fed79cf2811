// The local PC's inventory for one poll answer: the inventory library's
// records, collected through its exports, and the InventoryBuffer built from
// them.
//
// States: empty (after construction or Release) -> collected (Collect) ->
// serialised (Serialize; the buffer exists until releaseBuffer). Release
// hands every record back to the library's Free functions; the destructor
// does both releases, so no path leaks the library's allocations.
#pragma once

#include <cstdint>
#include <vector>

#include "Client/hardware/hardware.h"
#include "Common/inventory_buffer.h"
#include "Common/inventory_report.h"

namespace quorix {

// The library's records of one PC, as the Get functions fill them. Plain
// data: whoever fills it decides who releases it.
struct InventoryRecords {
  ProcessorDetails processor{};
  float memoryMB = 0.0f;
  WindowsDetails windows{};
  DriveDetails* drives = nullptr;
  PrinterDetails* printers = nullptr;
  char ipAddress[20] = {};
  ComputerUserDetails computerUser{};
  char* upTime = nullptr;
  DeviceClassNode* deviceClasses = nullptr;
  SoftwareNode* software = nullptr;
  std::uint32_t driveCount = 0;    // the result of GetDriveDetails
  std::uint32_t printerCount = 0;  // the result of GetPrintersDetails
};

// The records as report values: null texts become empty, only the first
// driveCount drives and printerCount printers count, the number of
// processors is capped at 65,535.
InventoryReport reportFromRecords(const InventoryRecords& records);

class InventorySnapshot {
 public:
  InventorySnapshot() = default;
  ~InventorySnapshot();
  InventorySnapshot(const InventorySnapshot&) = delete;
  InventorySnapshot& operator=(const InventorySnapshot&) = delete;

  // Fills the records through the library (about 1.1 s: the clock rate is
  // measured). Records of an earlier Collect are released first.
  void Collect();
  // Builds the buffer from the records. Complete or Trimmed leave a buffer;
  // TooLarge and OutOfMemory leave none, and the poll answer then carries
  // its code alone.
  InventoryWriteResult Serialize();

  std::uint16_t bufferLength() const { return static_cast<std::uint16_t>(buffer_.size()); }
  const std::uint8_t* buffer() const { return buffer_.empty() ? nullptr : buffer_.data(); }
  void releaseBuffer();
  // Returns the records to the library; safe to call more than once.
  void Release();

  const InventoryRecords& records() const { return records_; }

 private:
  InventoryRecords records_;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace quorix

// The InventoryBuffer (Common/inventory_reader.h): the strict reader, the
// two-layer walk the server and the query library use on parts of it, and
// the writer: a report read whole writes bytes that read back to a report
// that writes the same bytes.
#include "Common/inventory_buffer.h"
#include "Common/inventory_reader.h"
#include "fuzz/fuzz_input.h"

namespace {

using namespace quorix;

void walkHardware(std::span<const std::uint8_t> item) {
  HardwareItemReader in(item);
  InventoryScalars<std::string_view> scalars;
  int fields = 0;
  if (in.readScalars(scalars, fields) != DecodeError::None) return;
  QX_FUZZ_CHECK(fields == 17);
  std::uint8_t count = 0;
  if (in.readDriveCount(count) != DecodeError::None) return;
  for (int i = 0; i < count; ++i) {
    InventoryDrive<std::string_view> drive;
    if (in.readDrive(drive) != DecodeError::None) return;
  }
  if (in.readPrinterCount(count) != DecodeError::None) return;
  for (int i = 0; i < count; ++i) {
    InventoryPrinter<std::string_view> printer;
    if (in.readPrinter(printer) != DecodeError::None) return;
  }
  std::string upTime;
  if (in.readUpTime(upTime) != DecodeError::None) return;
  if (in.readDeviceClassCount(count) != DecodeError::None) return;
  for (int i = 0; i < count; ++i) {
    std::string_view name;
    std::uint8_t devices = 0;
    if (in.readDeviceClass(name, devices) != DecodeError::None) return;
    for (int d = 0; d < devices; ++d) {
      InventoryDevice<std::string_view> device;
      if (in.readDevice(device) != DecodeError::None) return;
    }
  }
}

void walkSoftware(std::span<const std::uint8_t> item) {
  SoftwareItemReader in(item);
  std::uint16_t count = 0;
  if (in.readProgramCount(count) != DecodeError::None) return;
  for (std::uint16_t i = 0; i < count; ++i) {
    std::string_view name;
    if (in.readProgram(name) != DecodeError::None) return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const InventoryItems items = locateInventoryItems(bytes);
  if (items.hardware.located) walkHardware(items.hardware.bytes);
  if (items.software.located) walkSoftware(items.software.bytes);

  InventoryReport report;
  if (readInventoryBuffer(bytes, report) != InventoryReadError::None) return 0;
  std::vector<std::uint8_t> written;
  const InventoryWriteResult result = writeInventoryBuffer(report, written);
  if (result != InventoryWriteResult::Complete && result != InventoryWriteResult::Trimmed) return 0;
  InventoryReport again;
  QX_FUZZ_CHECK(readInventoryBuffer(written, again) == InventoryReadError::None);
  std::vector<std::uint8_t> rewritten;
  (void)writeInventoryBuffer(again, rewritten);
  QX_FUZZ_CHECK(rewritten == written);
  return 0;
}

// A machine record file as every reader takes it: split by its length word
// (Common/machine_record_file.h), the single fields the server reads for
// its status reply and its system list, the licence table's count of its
// software names, and the query library's decoding at every depth.
#include <optional>

#include "Common/machine_record_file.h"
#include "Server/Windows/QuorixQuery/machine_record.h"
#include "Server/Windows/QuorixServer/licences/software_table.h"
#include "Server/Windows/QuorixServer/machines/machine_record_fields.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/server_folder.h"

using namespace quorix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  MachineRecordParts parts;
  if (splitMachineRecordFile(bytes, parts) == DecodeError::None) {
    QX_FUZZ_CHECK(parts.afterLength.size() + kMachineRecordLengthSize == size);
  }
  fuzz::ServerFolder& folder = fuzz::serverFolder();
  server::ServerContext& context = folder.context();
  for (std::uint16_t selector : {server::SYSINFO_COMPUTER_NAME, server::SYSINFO_OS_NAME, server::SYSINFO_IP_ADDRESS,
                                 static_cast<std::uint16_t>(0x5004)}) {
    std::optional<std::string> text;
    (void)server::GetInfoFromRecordBytes(context, "fuzzed", bytes, text, selector);
  }
  for (query::RecordDepth depth : {query::RecordDepth::ScalarFields, query::RecordDepth::Drives,
                                   query::RecordDepth::Printers, query::RecordDepth::UpTime,
                                   query::RecordDepth::DeviceClasses}) {
    query::MachineRecord record;
    query::DecodeMachineRecord(bytes, {depth, true}, record);
  }
  // The licence table's count of the record's software names.
  fuzz::writeFileBytes(folder.databasePath() + "/pc", bytes);
  server::SoftwareList list;
  (void)server::BuildSoftwareInfoList(context, folder.databasePath(), list);
  for (const server::SwNode& title : list) QX_FUZZ_CHECK(title.installations >= 1);
  return 0;
}

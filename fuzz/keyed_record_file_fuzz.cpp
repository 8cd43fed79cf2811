// The keyed record file (Client/Quorix/inventory/keyed_record_file.h): the
// input is the file. It is counted, every live record read, the next id
// taken and a record written; a file the writer accepted stays readable
// and holds the written record.
#include "Client/Quorix/inventory/keyed_record_file.h"
#include "Client/Quorix/settings/client_log.h"
#include "Platform/testing/temp_folder.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorix::client;
  static const quorix::testing::TempFolder folder("qxfuzz-records");
  static const bool remembered = (RememberWorkingDirectory(folder.path()), true);
  (void)remembered;
  quorix::fuzz::writeFileBytes(folder / kQueryDataFileName, {data, size});
  std::uint16_t count = 0;
  const int counted = RecordFileCount(kQueryDataFileName, &count);
  for (std::uint16_t n = 0; counted == 1 && n < count && n < 64; ++n) {
    std::vector<std::uint8_t> record;
    std::uint32_t length = 0;
    std::uint16_t id = 0;
    QX_FUZZ_CHECK(RecordFileReadAt(kQueryDataFileName, n, &record, &length, &id) == 1);
    QX_FUZZ_CHECK(record.size() == length);
  }
  std::uint16_t next = 0;
  if (RecordFileNextId(kQueryDataFileName, &next) != 1 || next == 0) return 0;
  const std::uint8_t query[] = {'f', 'u', 'z', 'z'};
  if (RecordFileWrite(kQueryDataFileName, next, query, sizeof query) != 0) return 0;
  std::uint16_t after = 0;
  QX_FUZZ_CHECK(RecordFileCount(kQueryDataFileName, &after) == 1);
  if (count < 0xFFFE) QX_FUZZ_CHECK(after == count + 1);
  return 0;
}

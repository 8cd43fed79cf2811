// The query library over an arbitrary query buffer and machine record: the
// first part of the input is the QueryBuffer, the second the record file of
// the one machine in the list (the third, when there is one, the record of
// a second). A result is the caller's list, or names of the list.
#include <string>

#include "Platform/testing/temp_folder.h"
#include "Server/Windows/QuorixQuery/quorixquerywrapper.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const quorix::testing::TempFolder folder("qxfuzz-query");
  static const bool initialized = QuorixQueryInitialize((folder.path() + "/").c_str()) == 0;
  if (!initialized) return 0;
  const quorix::fuzz::FuzzParts parts(data, size);
  quorix::fuzz::writeFileBytes(folder / "alpha", parts.bytes(1));
  quorix::fuzz::writeFileBytes(folder / "beta", parts.bytes(2));
  const std::vector<std::uint8_t> query = parts.copy(0);
  static const char* const kList = "alpha;beta;missing";
  const char* result = QuorixQueryMachineInfo(query.data(), static_cast<std::uint32_t>(query.size()), kList);
  if (result == nullptr || result == kList) return 0;
  const std::string matched = result;
  QX_FUZZ_CHECK(matched.empty() || matched == "alpha" || matched == "beta" || matched == "alpha;beta");
  const std::string skipped = QuorixQuerySkippedMachines();
  QX_FUZZ_CHECK(skipped.find("missing: ") != std::string::npos);
  return 0;
}

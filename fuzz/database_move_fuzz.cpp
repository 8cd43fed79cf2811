// The journal and the mark of a move of the server's folder
// (admin/database_move.h): whatever the file holds, it names either no
// folder or one absolute path without control characters, in normal form.
#include "Server/Windows/QuorixServer/admin/database_move.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorix::server;
  const std::optional<std::string> folder = readMovePathText(std::span<const std::uint8_t>(data, size));
  if (!folder) return 0;
  QX_FUZZ_CHECK(!folder->empty() && folder->front() == '/');
  for (const char c : *folder) QX_FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
  QX_FUZZ_CHECK(normalFolderPath(*folder) == *folder);
  return 0;
}

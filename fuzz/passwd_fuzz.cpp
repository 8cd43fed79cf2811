// The administrator password file (licences/password_file.h): the first
// part of the input is the file, the second the user name and the third the
// hash a login presents. Validation answers one of its four results and
// never changes the file.
#include "Server/Windows/QuorixServer/licences/password_file.h"
#include "Common/wire_codes.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/server_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorix::server;
  const quorix::fuzz::FuzzParts parts(data, size);
  quorix::fuzz::ServerFolder& folder = quorix::fuzz::serverFolder();
  ServerContext& context = folder.context();
  folder.writeServerFile(kPasswordFileName, parts.bytes(0));
  const std::uint32_t result =
      ValidateUserPassword(context, std::string(parts.text(1)), std::string(parts.text(2)));
  QX_FUZZ_CHECK(result == 1 || result == quorix::kResultUserNotFound || result == quorix::kResultWrongPassword ||
                result == quorix::kResultError);
  QX_FUZZ_CHECK(IsPasswordFilePresent(context) == 1);
  return 0;
}

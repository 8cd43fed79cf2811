// The client's code page of 8-bit texts (Client/Quorix/records/
// code_page_1252.h): the input read as 8-bit text goes to UTF-8 and back
// unchanged, byte for byte; read as the system's UTF-8, it becomes 8-bit
// text no longer than itself, and what it held of the code page reads back
// as the same characters.
#include "Client/Quorix/records/code_page_1252.h"

#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorix::client;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string utf8 = utf8FromCp1252(input);
  QX_FUZZ_CHECK(utf8.size() >= input.size() && utf8.size() <= 3 * input.size());
  QX_FUZZ_CHECK(cp1252FromUtf8(utf8) == input);
  const std::string bytes = cp1252FromUtf8(input);
  QX_FUZZ_CHECK(bytes.size() <= input.size());
  const std::string again = utf8FromCp1252(bytes);
  QX_FUZZ_CHECK(cp1252FromUtf8(again) == bytes);
  return 0;
}

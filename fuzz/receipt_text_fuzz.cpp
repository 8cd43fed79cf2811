// The receipt a client reads out of a received note's body
// (Client/Quorix/notes/receipt_text.h): the input as the body of a note
// with the receipts' subject, and as a date text alone. Whatever reads as
// a receipt names a plain PC name of at most 255 bytes found in the body.
#include <string_view>

#include "Client/Quorix/notes/receipt_text.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorix::client;
  NoteRecord header;
  header.subject = kReceiptSubject;
  ReceiptFacts facts;
  if (readReceipt(header, data, size, facts)) {
    QX_FUZZ_CHECK(!facts.recipient.empty() && facts.recipient.size() <= 255);
    QX_FUZZ_CHECK(facts.recipient.find_first_of("\\{};") == std::string::npos);
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    QX_FUZZ_CHECK(body.find(facts.recipient) != std::string_view::npos);
  }
  std::uint32_t seconds = 0;
  (void)parseReceiptDate(std::string_view(reinterpret_cast<const char*>(data), size), seconds);
  return 0;
}

// The records of the server's two note stores (relay/unsent_records.h): the
// input unpacked as an undelivered note and as a receipt; whatever unpacks
// packs again to bytes that unpack to the same fields, and a stored body
// path always names a file inside the store folder, or none; the record's
// size as counted before packing is the size packed.
#include "Server/Windows/QuorixServer/relay/unsent_folder.h"
#include "Server/Windows/QuorixServer/relay/unsent_records.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/server_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorix::server;
  const auto length = static_cast<std::uint32_t>(size);
  MessageRecord note;
  if (UnpackNoteRecord(note, data, length) == 1) {
    std::vector<std::uint8_t> packed;
    QX_FUZZ_CHECK(PackNoteRecord(note, packed) == 1);
    QX_FUZZ_CHECK(packed.size() == packedNoteRecordSize(note, note.header.size()));
    MessageRecord again;
    QX_FUZZ_CHECK(UnpackNoteRecord(again, packed.data(), static_cast<std::uint32_t>(packed.size())) == 1);
    QX_FUZZ_CHECK(again.noteId == note.noteId && again.header == note.header && again.bodyPath == note.bodyPath &&
                  again.failedThird == note.failedThird && again.receiveTime == note.receiveTime);
    ServerContext& context = quorix::fuzz::serverFolder().context();
    std::string path;
    if (bodyFilePath(context, note.bodyPath, path)) {
      QX_FUZZ_CHECK(path.rfind(unsentFolder(context) + "/", 0) == 0);
      QX_FUZZ_CHECK(path.find('/', unsentFolder(context).size() + 1) == std::string::npos);
    }
  }
  UnsentAckRecord receipt;
  if (UnpackAckRecord(receipt, data, length) == 1) {
    std::vector<std::uint8_t> packed;
    QX_FUZZ_CHECK(PackAckRecord(receipt, packed) == 1);
    UnsentAckRecord again;
    QX_FUZZ_CHECK(UnpackAckRecord(again, packed.data(), static_cast<std::uint32_t>(packed.size())) == 1);
    QX_FUZZ_CHECK(again.noteSender == receipt.noteSender && again.recipient == receipt.recipient &&
                  again.fixedText == receipt.fixedText && again.deliveryTime == receipt.deliveryTime);
  }
  return 0;
}

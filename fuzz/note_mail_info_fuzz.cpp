// The sent-alert file notemailinfo (licences/note_mail_info.h): the first
// part of the input is the file, the second a title. The title's flags are
// read, then both set and written; reading them back gives both set, and a
// file of whole records stays one.
#include "Platform/files/file_io.h"
#include "Server/Windows/QuorixServer/licences/note_mail_info.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/server_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorix::server;
  const quorix::fuzz::FuzzParts parts(data, size);
  quorix::fuzz::ServerFolder& folder = quorix::fuzz::serverFolder();
  ServerContext& context = folder.context();
  folder.writeServerFile(kNoteMailInfoFileName, parts.bytes(0));
  AlertRecord record;
  record.title = storedAlertTitle(std::string(parts.text(1)));
  if (ReadNoteMailSentInfo(context, record) != 0) return 0;
  record.noteSent = 1;
  record.mailSent = 1;
  if (WriteNoteMailSentInfo(context, record) != 0) return 0;
  AlertRecord back;
  back.title = record.title;
  QX_FUZZ_CHECK(ReadNoteMailSentInfo(context, back) == 0);
  // The write took the first record of the title in any case, which is the
  // first one of the exact title too.
  QX_FUZZ_CHECK(back.noteSent == 1 && back.mailSent == 1);
  quorix::platform::FileInfo info;
  QX_FUZZ_CHECK(quorix::platform::pathInfo(noteMailInfoFilePath(context), info).ok());
  if (parts.bytes(0).size() % kAlertRecordSize == 0) QX_FUZZ_CHECK(info.size % kAlertRecordSize == 0);
  std::vector<std::uint8_t> encoded;
  encodeAlertRecord(record, encoded);
  QX_FUZZ_CHECK(encoded.size() == kAlertRecordSize);
  const AlertRecord decoded = decodeAlertRecord(encoded.data());
  QX_FUZZ_CHECK(decoded.title == record.title && decoded.noteSent == 1 && decoded.mailSent == 1);
  return 0;
}

#include "Server/Windows/QuorixServer/licences/note_mail_info.h"

#include <cerrno>
#include <cstring>

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/files/file_io.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/config/store_file.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/licences/text_case.h"

namespace quorix::server {

namespace {

void logNoteMailInfoFailure(ServerContext& context, const char* function, const char* message, int errorNumber) {
  WriteErrorLog(context, quotedFunction(function), message, noteMailInfoFilePath(context), errorNumber);
}

// The whole file, or false (logged) when it cannot be read. A missing file
// reads as empty. A torn last record (a file not made by this code) is left
// out, so every record read is whole.
bool readRecords(ServerContext& context, const char* function, const char* message, bool& exists,
                 std::vector<std::uint8_t>& bytes) {
  const std::string path = noteMailInfoFilePath(context);
  exists = platform::pathKind(path) != platform::PathKind::Missing;
  if (!exists) return true;
  const platform::FileStatus read = platform::readWholeFile(path, kMaxNoteMailInfoBytes, bytes);
  if (!read.ok()) {
    logNoteMailInfoFailure(context, function, message, read.error != 0 ? read.error : EFBIG);
    return false;
  }
  bytes.resize(bytes.size() - bytes.size() % kAlertRecordSize);
  return true;
}

std::string titleAt(const std::uint8_t* record) {
  const char* text = reinterpret_cast<const char*>(record);
  return std::string(text, ::strnlen(text, kAlertTitleField - 1));
}

}  // namespace

std::string noteMailInfoFilePath(ServerContext& context) {
  return serverFilePath(context.settings.current(), kNoteMailInfoFileName);
}

std::string storedAlertTitle(const std::string& title) {
  const std::size_t end = std::min(title.find('\0'), kAlertTitleField - 1);
  return title.substr(0, end);
}

void encodeAlertRecord(const AlertRecord& record, std::vector<std::uint8_t>& out) {
  const std::string title = storedAlertTitle(record.title);
  ByteWriter bytes;
  bytes.writeBytes(title);
  while (bytes.size() < kAlertTitleField) bytes.writeU8(0);
  bytes.writeU32(record.noteSent);
  bytes.writeU32(record.mailSent);
  out = bytes.take();
}

AlertRecord decodeAlertRecord(const std::uint8_t* bytes) {
  AlertRecord record;
  record.title = titleAt(bytes);
  ByteReader flags(bytes + kAlertTitleField, kAlertRecordSize - kAlertTitleField);
  (void)flags.readU32(record.noteSent);  // 8 bytes are always there
  (void)flags.readU32(record.mailSent);
  return record;
}

std::uint32_t ReadNoteMailSentInfo(ServerContext& context, AlertRecord& record) {
  record.noteSent = record.mailSent = 0;
  bool exists = false;
  std::vector<std::uint8_t> bytes;
  if (!readRecords(context, "ReadNoteMailSentInfo", "Unable to Open file", exists, bytes)) return kResultError;
  const std::string title = storedAlertTitle(record.title);
  for (std::size_t at = 0; at < bytes.size(); at += kAlertRecordSize) {
    if (titleAt(bytes.data() + at) != title) continue;
    const AlertRecord stored = decodeAlertRecord(bytes.data() + at);
    record.noteSent = stored.noteSent;
    record.mailSent = stored.mailSent;
    break;
  }
  return 0;
}

std::uint32_t WriteNoteMailSentInfo(ServerContext& context, AlertRecord record) {
  bool exists = false;
  std::vector<std::uint8_t> bytes;
  if (!readRecords(context, "WriteNoteMailSentInfo", "Unable to send message", exists, bytes)) return kResultError;
  std::vector<std::uint8_t> encoded;
  encodeAlertRecord(record, encoded);
  const std::string title = storedAlertTitle(record.title);
  std::size_t at = 0;
  while (at < bytes.size() && !equalsNoCase(titleAt(bytes.data() + at), title)) at += kAlertRecordSize;
  if (at < bytes.size()) {
    std::memcpy(bytes.data() + at, encoded.data(), kAlertRecordSize);
  } else {
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());
  }
  const platform::FileStatus written =
      replaceStoreFile(context, "WriteNoteMailSentInfo", noteMailInfoFilePath(context), bytes);
  if (!written.ok()) {
    logNoteMailInfoFailure(context, "WriteNoteMailSentInfo",
                           exists ? "Unable to send message" : "Unable Open create a file", written.error);
    return kResultError;
  }
  return 0;
}

}  // namespace quorix::server

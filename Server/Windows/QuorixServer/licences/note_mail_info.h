// The sent-alert file "notemailinfo" in the server's own folder: which
// titles have been reported by note and by mail. A sequence of fixed
// 208-byte records, no header: 200 bytes of zero-terminated title (at most
// 199 characters), u32 note alert sent, u32 mail alert sent (1 once sent).
//
// Only the alert thread uses the file, so it has no lock. Records are
// rewritten, never removed; the file is replaced whole through a temporary
// copy, so a crash never leaves a torn record behind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorix::server {

struct ServerContext;

inline constexpr const char* kNoteMailInfoFileName = "notemailinfo";
inline constexpr std::size_t kAlertRecordSize = 208;
inline constexpr std::size_t kAlertTitleField = 200;
// Some hundred thousand titles; a larger file is not one of ours.
inline constexpr std::size_t kMaxNoteMailInfoBytes = kAlertRecordSize << 17;

// AlertRecord: one title and how it has been reported.
struct AlertRecord {
  std::string title;  // as stored: see storedAlertTitle
  std::uint32_t noteSent = 0;
  std::uint32_t mailSent = 0;
};

std::string noteMailInfoFilePath(ServerContext& context);

// The form of a title that the record can hold: up to its first NUL, cut
// to 199 characters. Longer titles that share their first 199 characters
// share one record.
std::string storedAlertTitle(const std::string& title);

// The 208 bytes of a record, and back.
void encodeAlertRecord(const AlertRecord& record, std::vector<std::uint8_t>& out);
AlertRecord decodeAlertRecord(const std::uint8_t* bytes);

// Fills both flags from the first record whose title equals the record's
// title exactly (case counts); both 0 when there is none or no file. 0;
// 0xFFFE when the file cannot be read (logged).
std::uint32_t ReadNoteMailSentInfo(ServerContext& context, AlertRecord& record);

// Overwrites the first record whose title equals the record's title
// without regard to case, or appends the record. 0; 0xFFFE when the file
// cannot be read or replaced (logged; the old file is kept).
std::uint32_t WriteNoteMailSentInfo(ServerContext& context, AlertRecord record);

}  // namespace quorix::server

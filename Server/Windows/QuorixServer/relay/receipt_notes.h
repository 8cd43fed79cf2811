// Receipt notes: when a stored note reaches a recipient late, its sender is
// told by a short rich-text note that the server posts through the
// note-sending library to its own request port. A receipt that cannot be
// posted goes into the receipt store.
//
// Names and texts from the network are escaped before they go into the
// rich text, and the text is built without a fixed-size buffer, so no name
// can break the note's markup or overflow anything.
#pragma once

#include "Common/rich_text_escape.h"

#include <cstdint>
#include <ctime>
#include <string>

#include "Server/Windows/QuorixServer/core/ip_address.h"
#include "Server/Windows/QuorixServer/relay/posted_note.h"
#include "Server/Windows/QuorixServer/relay/unsent_records.h"

namespace quorix::server {

struct ServerContext;

// What the server hands to the note poster for one receipt.
using ReceiptNote = PostedNote;

// "Tuesday, December 8, 2026   3:7:9 PM": day and month names, day, year,
// the 12-hour clock without leading zeros, for the given local time fields.
std::string receiptDateText(const std::tm& local);

// The rich text of a letter from the server to a note's sender, as receipts
// and notices are written: "Hello <sender>," (escaped here), the paragraph
// given (rich text whose names are already escaped), and the closing.
std::string serverLetterText(const std::string& sender, const std::string& paragraph);

// A letter of the server's to `to` with the given subject and rich text, in
// the look of its receipts: priority 2, on top, without a date.
PostedNote serverLetterNote(std::string subject, std::string to, std::string text);

// The receipt's rich text for the record (its names already as they are to appear).
std::string receiptText(const UnsentAckRecord& record);

// The whole receipt note for a record.
ReceiptNote buildReceiptNote(const UnsentAckRecord& record);

// Upper-cases the first letter of both names in the record, builds the
// receipt and posts it through the context's note poster to the server's
// own address for notes. 0 posted; 0xFFFE not posted (logged "Unable to
// Send Quorix Note").
std::uint32_t SendACKForUnSentNote(ServerContext& context, UnsentAckRecord& record);

}  // namespace quorix::server

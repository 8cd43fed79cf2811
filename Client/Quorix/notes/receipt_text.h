// What a receipt tells. When the server delivers a note it kept for a PC
// that was not running, it sends the note's sender a short note of its
// own, subject "Acknowldgement for Note....", whose rich text says:
//
//   Your note dated \b <date>\b0\  has been sent to \b <Name>\b0  on  \b <date>\b0
//
// with each date as "Monday, December 7, 2026   9:30:5 AM" in local time,
// the first being when the server received the note. The receipt carries
// nothing else of the note (no id), so the sender's copy is found by that
// time and the PC named.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Client/Quorix/notes/note_record.h"

namespace quorix::client {

inline constexpr const char* kReceiptSubject = "Acknowldgement for Note....";

struct ReceiptFacts {
  std::string recipient;       // the PC that now has the note, as named ("Pc2")
  std::uint32_t noteTime = 0;  // when the server received the note, seconds since 1970
};

// Reads a received note as a receipt: its subject must be the receipts' and
// its body must hold the sentence above with a date that reads and a PC
// name of at most 255 plain characters. False for any other note, and for
// a body that only looks like one; nothing past the body's length is read.
bool readReceipt(const NoteRecord& header, const std::uint8_t* body, std::size_t length, ReceiptFacts& out);

// "Monday, December 7, 2026   9:30:5 AM" (the day's name is not checked
// against the date) as seconds since 1970, read in the local zone; false
// for any other text.
bool parseReceiptDate(std::string_view text, std::uint32_t& out);

}  // namespace quorix::client

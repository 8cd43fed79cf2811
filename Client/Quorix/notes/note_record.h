// The header of one note as the client keeps it in memory, and its packed
// form: the note's header stream in a notes folder and the header block of a
// note on the wire. The folder and the caption font are kept in memory only;
// they are not packed.
//
// Packed header (little-endian, byte-packed; a string is a u16 byte count and
// that many bytes without terminator):
//   note id u16, sender, left/top/right/bottom i32, body, frame and title-text
//   colours u32, display state u16, reserved u8, priority u8, subject,
//   stay-on-top u8, show-date u8, | format word u16, To, Cc, third list,
//   flags u32, sent To, sent Cc, sent third list, failed To, failed Cc,
//   failed third list, | created u32.
// Three forms are read: the full one; one without the creation time (the
// note-sending library's); and the oldest, which ends after show-date.
// The whole header is always smaller than 65,536 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quorix::client {

inline constexpr std::uint16_t kNoteFormatWord = 848;         // 0x0350, the client's
inline constexpr std::uint16_t kLibraryNoteFormatWord = 768;  // 0x0300, the note-sending library's
inline constexpr std::uint32_t kNoteFlagReadOnly = 0x1;
inline constexpr std::uint32_t kNoteFlagReceived = 0x2;
inline constexpr std::uint32_t kNoteFlagSent = 0x4;
// What a sent note and a received note carry; a draft carries 0.
inline constexpr std::uint32_t kNoteFlagsSentNote = kNoteFlagReadOnly | kNoteFlagSent;
inline constexpr std::uint32_t kNoteFlagsReceivedNote = kNoteFlagReadOnly | kNoteFlagReceived;

// The largest packed header: written and read whole, never larger.
inline constexpr std::size_t kMaxNoteHeaderBytes = 0xFFFF;

inline constexpr std::uint16_t kNoteShown = 1;
inline constexpr std::uint16_t kNoteHidden = 2;

inline constexpr std::uint32_t kNotePriorityLow = 0;
inline constexpr std::uint32_t kNotePriorityNormal = 1;
inline constexpr std::uint32_t kNotePriorityHigh = 2;

// Screen resolution assumed when no screen is asked (dots per inch).
inline constexpr int kDefaultLogPixelsY = 96;

// The description of a note's caption font, in the terms of a logical font.
struct CaptionFont {
  std::int32_t height = 0;
  std::int32_t width = 6;
  std::int32_t escapement = 0;
  std::int32_t orientation = 0;
  std::int32_t weight = 700;
  std::uint8_t italic = 0;
  std::uint8_t underline = 0;
  std::uint8_t strikeOut = 0;
  std::uint8_t charSet = 0;
  std::uint8_t outPrecision = 0;
  std::uint8_t clipPrecision = 0;
  std::uint8_t quality = 0;
  std::uint8_t pitchAndFamily = 0;
  std::string faceName = "Times New Roman";

  bool operator==(const CaptionFont&) const = default;
};

// The caption font every note shows: 10 points on a screen of logPixelsY
// dots per inch (height -round(10 * logPixelsY / 72)), bold Times New Roman.
CaptionFont DefaultCaptionFont(int logPixelsY = kDefaultLogPixelsY);

struct NoteRecord {
  // The defaults of a new note: the three colours come from the profile's
  // "Default" section (ClientColor, FrameColor, TitleTextColor, with their
  // listed defaults), the creation time is now.
  NoteRecord();

  std::uint16_t noteId = 0;
  std::string folder = "Draft";
  std::string sender;  // the sending PC's name, lower case; filled on receipt
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 200;
  std::int32_t bottom = 200;
  std::uint32_t bodyColour;
  std::uint32_t frameColour;
  std::uint32_t titleTextColour;
  CaptionFont captionFont;
  std::uint16_t displayState = kNoteShown;
  std::uint32_t reserved = 0;  // only its low byte is stored
  std::uint32_t priority = kNotePriorityLow;  // only its low byte is stored
  std::string subject = "QuorixNote";
  std::uint32_t stayOnTop = 1;  // stored as 1 when non-zero
  std::uint32_t showDate = 0;   // stored as 1 when non-zero
  std::uint32_t created;        // seconds since 1970
  std::uint16_t formatWord = kNoteFormatWord;
  std::string to;
  std::string cc;
  std::string thirdList;
  std::uint32_t flags = 0;
  std::string sentTo;
  std::string sentCc;
  std::string sentThirdList;
  std::string failedTo;
  std::string failedCc;
  std::string failedThirdList;
};

// The exact size of the packed header: fixed fields plus 2 + length for each
// of its eleven strings. May exceed 65,535, which no header may.
std::size_t NoteHeaderSize(const NoteRecord& record);

// Packs the header (note id to creation time) into out. Returns 1, or 0 with
// out empty when the header would reach 65,536 bytes.
int PackNoteHeader(const NoteRecord& record, std::vector<std::uint8_t>& out);

enum class NoteHeaderResult {
  Ok,
  NullArgument,  // a null data pointer, record or position
  BadPosition,   // the start position is negative or past the end of the data
  Truncated,     // a field before the format word, or a list, runs past the end
};

const char* describe(NoteHeaderResult result);

// Reads one header from data[*position, length). On Ok, *out holds the header
// (its folder and caption font left as they were) and *position is just past
// the last byte read. A header that ends right before (or one byte into) the
// format word reads with format word 848, empty lists and flags 0; one that
// ends before the creation time gets `now` as its creation time. Any other
// failure leaves *out and *position untouched.
NoteHeaderResult ReadNoteHeader(const std::uint8_t* data, NoteRecord* out, std::size_t length, int* position,
                                std::uint32_t now);
// As above with the current time as `now`.
NoteHeaderResult ReadNoteHeader(const std::uint8_t* data, NoteRecord* out, std::size_t length, int* position);

}  // namespace quorix::client

// The header of one note as the client keeps it in memory, and its packed
// form: the note's header stream in a notes folder and the header block of a
// note on the wire. The folder is kept in memory only; it is not packed.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace quorix::client {

inline constexpr std::uint16_t kNoteFormatWord = 848;  // 0x0350
inline constexpr std::uint32_t kNoteFlagReadOnly = 0x1;
inline constexpr std::uint32_t kNoteFlagReceived = 0x2;
inline constexpr std::uint32_t kNoteFlagSent = 0x4;

struct NoteRecord {
  std::uint16_t noteId = 0;
  std::string folder = "Draft";
  std::string sender;
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 200;
  std::int32_t bottom = 200;
  std::uint32_t bodyColour = 0xD3EAED;
  std::uint32_t frameColour = 0x63B3BE;
  std::uint32_t titleTextColour = 0xFF0000;
  std::uint16_t displayState = 1;  // 1 shown, 2 hidden
  std::uint32_t reserved = 0;
  std::uint32_t priority = 0;      // 0 low, 1 normal, 2 high
  std::string subject = "QuorixNote";
  std::uint32_t stayOnTop = 1;
  std::uint32_t showDate = 0;
  std::uint32_t created = static_cast<std::uint32_t>(std::time(nullptr));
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
// of its ten strings. May exceed 65,535, which no header may.
std::size_t NoteHeaderSize(const NoteRecord& record);

// Packs the header (note id to creation time) into out. Returns 1, or 0 with
// out empty when the header would reach 65,536 bytes.
int PackNoteHeader(const NoteRecord& record, std::vector<std::uint8_t>& out);

}  // namespace quorix::client

// Layouts of a note on the wire: the NoteFrame that follows MESSAGE or
// API_MESSAGE, its NoteEnvelope in the sender's and the server's form, and the
// DeliveryReport carried by MESSAGE_ACK. The header and body blocks are opaque
// here: they travel verbatim.
//
// The envelope's version word is written high byte first by senders (client
// 0x0350, note-sending library 0x0300) and low byte first by the server towards
// recipients. From version 0x0300 on the envelope also carries Cc, the third
// list and two u32 words; below it, only sender and To.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Common/byte_codec.h"

namespace quorix {

inline constexpr std::uint16_t kClientNoteVersion = 0x0350;
inline constexpr std::uint16_t kLibraryNoteVersion = 0x0300;
inline constexpr std::uint16_t kFullEnvelopeVersion = 0x0300;

// Caps on the three block lengths of a frame, checked before anything is
// allocated. An envelope holds at most four u16-counted strings, two words and
// the version; the header is a small record; a body carries rich text with
// embedded pictures and attached files.
inline constexpr std::uint32_t kMaxEnvelopeLength = 2 + 4 * (2 + 0xFFFF) + 8;
inline constexpr std::uint32_t kMaxHeaderLength = 1u << 20;
inline constexpr std::uint32_t kMaxBodyLength = 64u << 20;
// Size of the fixed part of a NoteFrame: note id and the three lengths.
inline constexpr std::size_t kNoteFramePrefixSize = 16;
// The shortest envelope: the version and two empty strings.
inline constexpr std::uint32_t kMinEnvelopeLength = 6;
// The word that ends a frame on its way to the server.
inline constexpr std::uint32_t kNoteClosingWord = 0;
// Cap on a DeliveryReport's length (note id and three u16-counted lists).
inline constexpr std::uint32_t kMaxDeliveryReportLength = 4 + 3 * (2 + 0xFFFF);

struct NoteEnvelope {
  std::uint16_t version = kClientNoteVersion;
  std::string sender;
  std::string to;
  std::string cc;
  std::string third;
  std::uint32_t firstWord = 0;   // the server's receive time in the server's form
  std::uint32_t secondWord = 0;

  bool hasFullForm() const { return version >= kFullEnvelopeVersion; }
};

enum class EnvelopeByteOrder { SenderForm, ServerForm };

// Writes the envelope; false when a string does not fit its u16 count.
[[nodiscard]] bool encodeNoteEnvelope(const NoteEnvelope& envelope, EnvelopeByteOrder order, ByteWriter& out);
// Reads an envelope of exactly the given bytes (E of the frame). Fields past
// the end are refused; bytes after To in a short-form envelope are ignored.
DecodeError decodeNoteEnvelope(const std::vector<std::uint8_t>& bytes, EnvelopeByteOrder order, NoteEnvelope& out);

struct NoteFramePrefix {
  std::uint32_t noteId = 0;
  std::uint32_t envelopeLength = 0;
  std::uint32_t headerLength = 0;
  std::uint32_t bodyLength = 0;
};

// The block of a frame whose length a prefix check refused.
enum class NoteBlock { None, Envelope, Header, Body };

// Reads the 16-byte prefix and checks the three lengths in frame order: the
// envelope against the shortest envelope (ShortInput) and each block
// against its cap (OverCap). refused names the first block that failed, or
// None. On failure out is left as it was.
DecodeError decodeNoteFramePrefix(const std::uint8_t (&bytes)[kNoteFramePrefixSize], NoteFramePrefix& out,
                                  NoteBlock& refused);
DecodeError decodeNoteFramePrefix(const std::uint8_t (&bytes)[kNoteFramePrefixSize], NoteFramePrefix& out);
// As decodeNoteFramePrefix, but checks only the caps: for a reader that
// takes the blocks without decoding the envelope.
DecodeError decodeNoteFrameLengths(const std::uint8_t (&bytes)[kNoteFramePrefixSize], NoteFramePrefix& out,
                                   NoteBlock& refused);

// Writes the 16-byte prefix as it stands (the caller checked the lengths).
void encodeNoteFramePrefix(const NoteFramePrefix& prefix, ByteWriter& out);

struct NoteFrame {
  std::uint32_t noteId = 0;
  NoteEnvelope envelope;
  std::vector<std::uint8_t> header;
  std::vector<std::uint8_t> body;
};

// The whole frame as it follows the code: towards the server it ends with the
// closing word 0, towards a client it does not. False when a block does not
// fit its caps.
[[nodiscard]] bool encodeNoteFrame(const NoteFrame& frame, EnvelopeByteOrder order, bool withClosingWord,
                                   ByteWriter& out);

struct DeliveryReport {
  std::uint32_t noteId = 0;
  std::string failedTo;
  std::string failedCc;
  std::string failedThird;
};

// The payload after MESSAGE_ACK: u32 length, then the report. The Cc and third
// lists are present only for a full-form note.
[[nodiscard]] bool encodeDeliveryReport(const DeliveryReport& report, bool fullForm, ByteWriter& out);
// Reads a report of exactly the given bytes (the L bytes after the length).
// The note id and failed To are required; failed Cc and the failed third
// list may each be missing (empty).
DecodeError decodeDeliveryReport(const std::vector<std::uint8_t>& bytes, DeliveryReport& out);

}  // namespace quorix

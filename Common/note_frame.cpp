#include "Common/note_frame.h"

namespace quorix {

bool encodeNoteEnvelope(const NoteEnvelope& envelope, EnvelopeByteOrder order, ByteWriter& out) {
  if (order == EnvelopeByteOrder::SenderForm) {
    out.writeU8(static_cast<std::uint8_t>(envelope.version >> 8));
    out.writeU8(static_cast<std::uint8_t>(envelope.version & 0xFF));
  } else {
    out.writeU16(envelope.version);
  }
  if (!out.writeString16(envelope.sender) || !out.writeString16(envelope.to)) return false;
  if (envelope.hasFullForm()) {
    if (!out.writeString16(envelope.cc) || !out.writeString16(envelope.third)) return false;
    out.writeU32(envelope.firstWord);
    out.writeU32(envelope.secondWord);
  }
  return true;
}

DecodeError decodeNoteEnvelope(const std::vector<std::uint8_t>& bytes, EnvelopeByteOrder order, NoteEnvelope& out) {
  ByteReader reader(bytes);
  NoteEnvelope envelope;
  std::uint8_t first = 0, second = 0;
  DecodeError e = reader.readU8(first);
  if (e == DecodeError::None) e = reader.readU8(second);
  if (e != DecodeError::None) return e;
  envelope.version = order == EnvelopeByteOrder::SenderForm
                         ? static_cast<std::uint16_t>(first << 8 | second)
                         : static_cast<std::uint16_t>(second << 8 | first);
  if ((e = reader.readString16(envelope.sender)) != DecodeError::None) return e;
  if ((e = reader.readString16(envelope.to)) != DecodeError::None) return e;
  if (envelope.hasFullForm()) {
    if ((e = reader.readString16(envelope.cc)) != DecodeError::None) return e;
    if ((e = reader.readString16(envelope.third)) != DecodeError::None) return e;
    if ((e = reader.readU32(envelope.firstWord)) != DecodeError::None) return e;
    if ((e = reader.readU32(envelope.secondWord)) != DecodeError::None) return e;
  }
  out = std::move(envelope);
  return DecodeError::None;
}

namespace {

NoteFramePrefix loadNoteFramePrefix(const std::uint8_t (&bytes)[kNoteFramePrefixSize]) {
  NoteFramePrefix prefix;
  prefix.noteId = loadU32(bytes);
  prefix.envelopeLength = loadU32(bytes + 4);
  prefix.headerLength = loadU32(bytes + 8);
  prefix.bodyLength = loadU32(bytes + 12);
  return prefix;
}

DecodeError checkNoteFrameLengths(const NoteFramePrefix& prefix, bool shortestEnvelope, NoteBlock& refused) {
  refused = NoteBlock::Envelope;
  if (shortestEnvelope && prefix.envelopeLength < kMinEnvelopeLength) return DecodeError::ShortInput;
  if (prefix.envelopeLength > kMaxEnvelopeLength) return DecodeError::OverCap;
  refused = NoteBlock::Header;
  if (prefix.headerLength > kMaxHeaderLength) return DecodeError::OverCap;
  refused = NoteBlock::Body;
  if (prefix.bodyLength > kMaxBodyLength) return DecodeError::OverCap;
  refused = NoteBlock::None;
  return DecodeError::None;
}

DecodeError decodeChecked(const std::uint8_t (&bytes)[kNoteFramePrefixSize], bool shortestEnvelope,
                          NoteFramePrefix& out, NoteBlock& refused) {
  const NoteFramePrefix prefix = loadNoteFramePrefix(bytes);
  const DecodeError e = checkNoteFrameLengths(prefix, shortestEnvelope, refused);
  if (e == DecodeError::None) out = prefix;
  return e;
}

}  // namespace

DecodeError decodeNoteFramePrefix(const std::uint8_t (&bytes)[kNoteFramePrefixSize], NoteFramePrefix& out,
                                  NoteBlock& refused) {
  return decodeChecked(bytes, true, out, refused);
}

DecodeError decodeNoteFramePrefix(const std::uint8_t (&bytes)[kNoteFramePrefixSize], NoteFramePrefix& out) {
  NoteBlock refused = NoteBlock::None;
  return decodeChecked(bytes, true, out, refused);
}

DecodeError decodeNoteFrameLengths(const std::uint8_t (&bytes)[kNoteFramePrefixSize], NoteFramePrefix& out,
                                   NoteBlock& refused) {
  return decodeChecked(bytes, false, out, refused);
}

void encodeNoteFramePrefix(const NoteFramePrefix& prefix, ByteWriter& out) {
  out.writeU32(prefix.noteId);
  out.writeU32(prefix.envelopeLength);
  out.writeU32(prefix.headerLength);
  out.writeU32(prefix.bodyLength);
}

bool encodeNoteFrame(const NoteFrame& frame, EnvelopeByteOrder order, bool withClosingWord, ByteWriter& out) {
  ByteWriter envelope;
  if (!encodeNoteEnvelope(frame.envelope, order, envelope)) return false;
  if (envelope.size() > kMaxEnvelopeLength || frame.header.size() > kMaxHeaderLength ||
      frame.body.size() > kMaxBodyLength) {
    return false;
  }
  encodeNoteFramePrefix({frame.noteId, static_cast<std::uint32_t>(envelope.size()),
                         static_cast<std::uint32_t>(frame.header.size()), static_cast<std::uint32_t>(frame.body.size())},
                        out);
  out.writeBytes(envelope.bytes().data(), envelope.size());
  out.writeBytes(frame.header.data(), frame.header.size());
  out.writeBytes(frame.body.data(), frame.body.size());
  if (withClosingWord) out.writeU32(kNoteClosingWord);
  return true;
}

bool encodeDeliveryReport(const DeliveryReport& report, bool fullForm, ByteWriter& out) {
  ByteWriter body;
  body.writeU32(report.noteId);
  if (!body.writeString16(report.failedTo)) return false;
  if (fullForm && (!body.writeString16(report.failedCc) || !body.writeString16(report.failedThird))) return false;
  out.writeU32(static_cast<std::uint32_t>(body.size()));
  out.writeBytes(body.bytes().data(), body.size());
  return true;
}

DecodeError decodeDeliveryReport(const std::vector<std::uint8_t>& bytes, DeliveryReport& out) {
  ByteReader reader(bytes);
  DeliveryReport report;
  DecodeError e = reader.readU32(report.noteId);
  if (e == DecodeError::None) e = reader.readString16(report.failedTo);
  if (e != DecodeError::None) return e;
  // A short-form note's report ends after the To list; the Cc and third
  // lists are each optional, a missing one reads as empty.
  if (!reader.atEnd() && (e = reader.readString16(report.failedCc)) != DecodeError::None) return e;
  if (!reader.atEnd() && (e = reader.readString16(report.failedThird)) != DecodeError::None) return e;
  out = std::move(report);
  return DecodeError::None;
}

}  // namespace quorix

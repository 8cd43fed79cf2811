// The note frame on the wire (Common/note_frame.h) and the note header and
// addressing records the client reads out of it: the prefix of the first 16
// bytes, the rest as an envelope in both byte orders, as a delivery report,
// as a note header stream and as an addressing record. Whatever decodes
// encodes again to bytes that decode to the same values.
#include <algorithm>

#include "Client/Quorix/notes/note_address_record.h"
#include "Client/Quorix/notes/note_record.h"
#include "Common/note_frame.h"
#include "fuzz/fuzz_input.h"

namespace {

using namespace quorix;

void prefix(const std::uint8_t* data, std::size_t size) {
  if (size < kNoteFramePrefixSize) return;
  std::uint8_t head[kNoteFramePrefixSize];
  std::copy_n(data, kNoteFramePrefixSize, head);
  NoteFramePrefix checked, lengths;
  NoteBlock refused = NoteBlock::None;
  const DecodeError full = decodeNoteFramePrefix(head, checked, refused);
  const DecodeError caps = decodeNoteFrameLengths(head, lengths, refused);
  if (full == DecodeError::None) {
    QX_FUZZ_CHECK(caps == DecodeError::None);
    QX_FUZZ_CHECK(checked.envelopeLength <= kMaxEnvelopeLength && checked.headerLength <= kMaxHeaderLength &&
                  checked.bodyLength <= kMaxBodyLength);
    ByteWriter again;
    encodeNoteFramePrefix(checked, again);
    QX_FUZZ_CHECK(std::equal(again.bytes().begin(), again.bytes().end(), head));
  }
}

void envelope(const std::vector<std::uint8_t>& bytes) {
  for (EnvelopeByteOrder order : {EnvelopeByteOrder::SenderForm, EnvelopeByteOrder::ServerForm}) {
    NoteEnvelope decoded;
    if (decodeNoteEnvelope(bytes, order, decoded) != DecodeError::None) continue;
    ByteWriter out;
    QX_FUZZ_CHECK(encodeNoteEnvelope(decoded, order, out));
    NoteEnvelope again;
    QX_FUZZ_CHECK(decodeNoteEnvelope(out.bytes(), order, again) == DecodeError::None);
    QX_FUZZ_CHECK(again.version == decoded.version && again.sender == decoded.sender && again.to == decoded.to &&
                  again.cc == decoded.cc && again.third == decoded.third && again.secondWord == decoded.secondWord);
  }
}

void report(const std::vector<std::uint8_t>& bytes) {
  DeliveryReport decoded;
  if (decodeDeliveryReport(bytes, decoded) != DecodeError::None) return;
  ByteWriter out;
  QX_FUZZ_CHECK(encodeDeliveryReport(decoded, true, out));
  // The payload after its u32 length.
  const std::vector<std::uint8_t> payload(out.bytes().begin() + 4, out.bytes().end());
  DeliveryReport again;
  QX_FUZZ_CHECK(decodeDeliveryReport(payload, again) == DecodeError::None);
  QX_FUZZ_CHECK(again.noteId == decoded.noteId && again.failedTo == decoded.failedTo &&
                again.failedCc == decoded.failedCc && again.failedThird == decoded.failedThird);
}

void header(const std::vector<std::uint8_t>& bytes) {
  client::NoteRecord record;
  int position = 0;
  if (client::ReadNoteHeader(bytes.data(), &record, bytes.size(), &position, 1'700'000'000) !=
      client::NoteHeaderResult::Ok) {
    return;
  }
  QX_FUZZ_CHECK(position >= 0 && static_cast<std::size_t>(position) <= bytes.size());
  std::vector<std::uint8_t> packed;
  if (client::PackNoteHeader(record, packed) != 1) return;
  client::NoteRecord again;
  int at = 0;
  QX_FUZZ_CHECK(client::ReadNoteHeader(packed.data(), &again, packed.size(), &at, 1'700'000'000) ==
                client::NoteHeaderResult::Ok);
  QX_FUZZ_CHECK(static_cast<std::size_t>(at) == packed.size());
  QX_FUZZ_CHECK(again.subject == record.subject && again.to == record.to && again.failedThirdList == record.failedThirdList);
}

void address(const std::vector<std::uint8_t>& bytes) {
  ByteReader in(bytes);
  client::NoteAddressRecord record;
  if (client::ReadNoteAddress(in, record) != DecodeError::None) return;
  ByteWriter out;
  QX_FUZZ_CHECK(client::PackNoteAddress(record, out));
  ByteReader back(out.bytes());
  client::NoteAddressRecord again;
  QX_FUZZ_CHECK(client::ReadNoteAddress(back, again) == DecodeError::None && again == record);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  prefix(data, size);
  const std::vector<std::uint8_t> bytes(data, data + size);
  envelope(bytes);
  report(bytes);
  header(bytes);
  address(bytes);
  return 0;
}

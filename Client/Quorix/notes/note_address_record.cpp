#include "Client/Quorix/notes/note_address_record.h"

#include <utility>

namespace quorix::client {

std::size_t NoteAddressSize(const NoteAddressRecord& r) {
  return 3 * 2 + r.to.size() + r.cc.size() + r.thirdList.size() + 2 * 4;
}

bool PackNoteAddress(const NoteAddressRecord& r, ByteWriter& out) {
  // Packed aside first, so a refused list leaves out as it was.
  ByteWriter packed;
  if (!packed.writeString16(r.to) || !packed.writeString16(r.cc) || !packed.writeString16(r.thirdList)) {
    return false;
  }
  packed.writeU32(static_cast<std::uint32_t>(r.firstWord));
  packed.writeU32(static_cast<std::uint32_t>(r.secondWord));
  out.writeBytes(packed.bytes().data(), packed.size());
  return true;
}

DecodeError ReadNoteAddress(ByteReader& reader, NoteAddressRecord& out) {
  ByteReader trial = reader;
  NoteAddressRecord r;
  std::uint32_t first = 0, second = 0;
  DecodeError e = trial.readString16(r.to);
  if (e == DecodeError::None) e = trial.readString16(r.cc);
  if (e == DecodeError::None) e = trial.readString16(r.thirdList);
  if (e == DecodeError::None) e = trial.readU32(first);
  if (e == DecodeError::None) e = trial.readU32(second);
  if (e != DecodeError::None) return e;
  r.firstWord = static_cast<std::int32_t>(first);
  r.secondWord = static_cast<std::int32_t>(second);
  out = std::move(r);
  reader = trial;
  return DecodeError::None;
}

}  // namespace quorix::client

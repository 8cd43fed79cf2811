#include "Platform/compound/header.h"

#include <cstring>

#include "Common/byte_codec.h"

namespace quorix::compound {

namespace {
constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::uint16_t kByteOrderMark = 0xFFFE;
}  // namespace

Result decodeHeader(const std::uint8_t* bytes, Header& out) {
  if (std::memcmp(bytes, kSignature, sizeof kSignature) != 0) return Result::corrupt;
  ByteReader reader(bytes + 24, kHeaderSize - 24);
  Header header;
  std::uint16_t byteOrder = 0;
  bool complete = reader.readU16(header.minorVersion) == DecodeError::None &&
                  reader.readU16(header.majorVersion) == DecodeError::None &&
                  reader.readU16(byteOrder) == DecodeError::None &&
                  reader.readU16(header.sectorShift) == DecodeError::None &&
                  reader.readU16(header.miniSectorShift) == DecodeError::None &&
                  reader.skip(6) == DecodeError::None &&
                  reader.readU32(header.directorySectorCount) == DecodeError::None &&
                  reader.readU32(header.fatSectorCount) == DecodeError::None &&
                  reader.readU32(header.firstDirectorySector) == DecodeError::None &&
                  reader.readU32(header.transactionSignature) == DecodeError::None &&
                  reader.readU32(header.miniStreamCutoff) == DecodeError::None &&
                  reader.readU32(header.firstMiniFatSector) == DecodeError::None &&
                  reader.readU32(header.miniFatSectorCount) == DecodeError::None &&
                  reader.readU32(header.firstDifatSector) == DecodeError::None &&
                  reader.readU32(header.difatSectorCount) == DecodeError::None;
  for (auto& entry : header.difat) {
    complete = complete && reader.readU32(entry) == DecodeError::None;
  }
  if (!complete || byteOrder != kByteOrderMark) return Result::corrupt;
  const bool version3 = header.majorVersion == 3 && header.sectorShift == 9;
  const bool version4 = header.majorVersion == 4 && header.sectorShift == 12;
  if (!version3 && !version4) return Result::corrupt;
  if (header.miniSectorShift != 6 || header.miniStreamCutoff != kMiniStreamCutoff) {
    return Result::corrupt;
  }
  out = header;
  return Result::ok;
}

void encodeHeader(const Header& header, std::uint8_t* out) {
  std::memset(out, 0, kHeaderSize);
  std::memcpy(out, kSignature, sizeof kSignature);
  storeU16(out + 24, header.minorVersion);
  storeU16(out + 26, header.majorVersion);
  storeU16(out + 28, kByteOrderMark);
  storeU16(out + 30, header.sectorShift);
  storeU16(out + 32, header.miniSectorShift);
  storeU32(out + 40, header.directorySectorCount);
  storeU32(out + 44, header.fatSectorCount);
  storeU32(out + 48, header.firstDirectorySector);
  storeU32(out + 52, header.transactionSignature);
  storeU32(out + 56, header.miniStreamCutoff);
  storeU32(out + 60, header.firstMiniFatSector);
  storeU32(out + 64, header.miniFatSectorCount);
  storeU32(out + 68, header.firstDifatSector);
  storeU32(out + 72, header.difatSectorCount);
  for (std::size_t i = 0; i < header.difat.size(); ++i) {
    storeU32(out + 76 + 4 * i, header.difat[i]);
  }
}

}  // namespace quorix::compound

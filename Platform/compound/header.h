// The 512-byte file header: decoding with every field checked, and encoding.
#pragma once

#include <array>
#include <cstdint>

#include "Platform/compound/format.h"
#include "Platform/compound/result.h"

namespace quorix::compound {

struct Header {
  std::uint16_t minorVersion = 0x003E;
  std::uint16_t majorVersion = 3;        // 3: 512-byte sectors, 4: 4096-byte sectors
  std::uint16_t sectorShift = 9;
  std::uint16_t miniSectorShift = 6;
  std::uint32_t directorySectorCount = 0;  // version 4 only
  std::uint32_t fatSectorCount = 0;
  std::uint32_t firstDirectorySector = kEndOfChain;
  std::uint32_t transactionSignature = 0;
  std::uint32_t miniStreamCutoff = static_cast<std::uint32_t>(kMiniStreamCutoff);
  std::uint32_t firstMiniFatSector = kEndOfChain;
  std::uint32_t miniFatSectorCount = 0;
  std::uint32_t firstDifatSector = kEndOfChain;
  std::uint32_t difatSectorCount = 0;
  std::array<std::uint32_t, kHeaderDifatEntries> difat{};

  Header() { difat.fill(kFreeSector); }
  std::uint32_t sectorSize() const { return std::uint32_t{1} << sectorShift; }
};

// Checks the signature, byte order, version and sector shifts (3 with 9,
// 4 with 12), mini sector shift 6 and cutoff 4096; corrupt otherwise.
Result decodeHeader(const std::uint8_t* bytes, Header& out);
void encodeHeader(const Header& header, std::uint8_t* out);

}  // namespace quorix::compound

// The 128-byte layout of one directory entry.
#include <cstring>

#include "Common/byte_codec.h"
#include "Platform/compound/directory.h"

namespace quorix::compound {

namespace {
constexpr std::size_t kNameBytes = 64;
}

void decodeEntry(const std::uint8_t* bytes, std::uint16_t majorVersion, DirEntry& out,
                 bool& nameValid) {
  out = DirEntry();
  const std::uint16_t nameLength = loadU16(bytes + 64);
  out.type = bytes[66];
  out.color = bytes[67];
  out.left = loadU32(bytes + 68);
  out.right = loadU32(bytes + 72);
  out.child = loadU32(bytes + 76);
  std::memcpy(out.clsid.data(), bytes + 80, out.clsid.size());
  out.stateBits = loadU32(bytes + 96);
  out.created = loadU32(bytes + 100) | (std::uint64_t{loadU32(bytes + 104)} << 32);
  out.modified = loadU32(bytes + 108) | (std::uint64_t{loadU32(bytes + 112)} << 32);
  out.start = loadU32(bytes + 116);
  const std::uint64_t high = loadU32(bytes + 124);
  // Version 3 files may carry junk in the high half of the size.
  out.size = loadU32(bytes + 120) | (majorVersion == 3 ? 0 : high << 32);
  // The length counts bytes including the terminating NUL.
  nameValid = nameLength >= 2 && nameLength <= kNameBytes && nameLength % 2 == 0;
  if (!nameValid) return;
  const std::size_t units = nameLength / 2 - 1;
  out.name.resize(units);
  for (std::size_t i = 0; i < units; ++i) out.name[i] = static_cast<char16_t>(loadU16(bytes + 2 * i));
}

void encodeEntry(const DirEntry& entry, std::uint8_t* out) {
  std::memset(out, 0, kDirectoryEntrySize);
  if (entry.type != kEntryUnused) {
    for (std::size_t i = 0; i < entry.name.size() && i < kMaxNameLength; ++i) {
      storeU16(out + 2 * i, static_cast<std::uint16_t>(entry.name[i]));
    }
    storeU16(out + 64, static_cast<std::uint16_t>((entry.name.size() + 1) * 2));
  }
  out[66] = entry.type;
  out[67] = entry.color;
  storeU32(out + 68, entry.left);
  storeU32(out + 72, entry.right);
  storeU32(out + 76, entry.child);
  std::memcpy(out + 80, entry.clsid.data(), entry.clsid.size());
  storeU32(out + 96, entry.stateBits);
  storeU32(out + 100, static_cast<std::uint32_t>(entry.created));
  storeU32(out + 104, static_cast<std::uint32_t>(entry.created >> 32));
  storeU32(out + 108, static_cast<std::uint32_t>(entry.modified));
  storeU32(out + 112, static_cast<std::uint32_t>(entry.modified >> 32));
  storeU32(out + 116, entry.start);
  storeU32(out + 120, static_cast<std::uint32_t>(entry.size));
  storeU32(out + 124, static_cast<std::uint32_t>(entry.size >> 32));
}

}  // namespace quorix::compound
